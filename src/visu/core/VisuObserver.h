// The process-wide relay of the library's reports: forwards each to the registered
// CVisuInterfaceNotification (drops it when none is registered) and, as a toolkit command,
// turns the volume mappers' render and gradient events into progress reports.
#pragma once

#include <vtkCommand.h>

#include <string>

#include "processing/FilterProgress.h"
#include "visu/core/VisuNotification.h"

class CVisuObserver : public vtkCommand {
 public:
  // The instance, made on first use; the process holds one reference until Release.
  static CVisuObserver* GetInstance();
  // Drops the process-wide reference (toolkit objects observing it keep theirs); the next
  // GetInstance makes a new one.
  static void Release();
  static bool Exists();

  // The application's handler (not owned); null drops every report.
  static void SetNotificationHandler(CVisuInterfaceNotification* handler);

  void Execute(vtkObject* caller, unsigned long eventId, void* callData) override;

  void OnProgress(int processKind, const double* value);
  void NotifyObjectEvent(int event, CGraphicObjectContainer* record, int status);
  void NotifySplitView(CPipelineWnd* view, int split);
  void NotifyMeasure(int objectTypeRow, int objectId, double value);
  void NotifyThickness(CPipelineWnd* view, int factor);
  void NotifyPipelineViewStep(int pipelineTypeRow, int step);
  void NotifyImplant(CImplantObjectContainer* record);
  void NotifyLut2D(double brightness, double contrast);
  void Notify3DPlanesVisibility(int visible);
  void NotifyCropToolState(int enabled);
  void NotifyCropToolVisibility(int visible);
  void Notify3DPlanesMode(int mode);
  void NotifyGraphicObjectsVisibility(int familyRow, int visible);
  void NotifyRendering3D(R3D::Container::Rendering* rendering);
  void StoreObject3D(std::string* object3DXml, std::string* outName);
  void LoadObject3D(std::string* name, std::string* outObject3DXml);
  void GetImplantModelFile(std::string* implantReference, double height, double topRadius,
                           double bottomRadius, std::string* outModel);
  void NotifyObjectSelection(bool selected, int objectId);
  void NotifyPointValue(double* value, bool* valid);
  void NotifyPanoramicOffsetBound(int offset);
  void NotifyVolume3DRefused(int bitsPerVoxel);

 protected:
  CVisuObserver() = default;
  ~CVisuObserver() override;
};

// Progress of a volume filter sent to the application as one process kind; with scaling the
// value becomes factor x value + offset. Never asks to cancel.
class VisuFilterProgress : public FilterProgress {
 public:
  explicit VisuFilterProgress(int processId) : m_processId(processId) {}
  void SetScaling(double offset, double factor) {
    m_scaling = true;
    m_offset = offset;
    m_factor = factor;
  }
  void Notify(double* fraction, bool* cancel) override;

 private:
  int m_processId;
  bool m_scaling = false;
  double m_offset = 0.0;
  double m_factor = 1.0;
};

// Progress that goes nowhere and never cancels.
class VoidProgress : public FilterProgress {
 public:
  void Notify(double*, bool*) override {}
};
