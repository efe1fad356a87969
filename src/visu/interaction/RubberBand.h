// The line drawn from the last point of a shape being created to the cursor, over the image of
// the 2D view the points are clicked in.
#pragma once

class CPipelineWnd;
class vtkActor;
class vtkLineSource;
class vtkPolyDataMapper;

class CRubberBand {
 public:
  CRubberBand() = default;
  ~CRubberBand();
  CRubberBand(const CRubberBand&) = delete;
  CRubberBand& operator=(const CRubberBand&) = delete;

  // False when a toolkit object cannot be made.
  bool Init();
  vtkActor* GetActor() const { return m_actor; }
  vtkLineSource* GetSource() const { return m_source; }

  // Both ends at `point` (view coordinates).
  void StartAt(const double point[3]);
  void SetEnd(const double point[3]);
  // Taken off `from` (rendered when it was there) and shown over `to`.
  void MoveTo(CPipelineWnd* from, CPipelineWnd* to);
  // Taken off the view's overlay, which is rendered; nothing when it is not there.
  void RemoveFrom(CPipelineWnd* view);

 private:
  vtkLineSource* m_source = nullptr;
  vtkPolyDataMapper* m_mapper = nullptr;
  vtkActor* m_actor = nullptr;
};
