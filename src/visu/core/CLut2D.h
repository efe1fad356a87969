// The one grey-scale window/level table shared by every 2D view of a displayed volume, with the
// brightness/contrast fractions the mouse drag and the application's sliders drive.
#pragma once

class CVisuManager;
class vtkImageData;
class vtkLookupTable;

class CLut2D {
 public:
  // Null when the toolkit table cannot be made.
  static CLut2D* Create(CVisuManager* owner);
  ~CLut2D();
  CLut2D(const CLut2D&) = delete;
  CLut2D& operator=(const CLut2D&) = delete;

  // Rescale, data range from the image, then level and width. False for a slope of magnitude
  // below the double epsilon (nothing changed) or a null image.
  bool Initialize(vtkImageData* image, double& slope, double& intercept, double& level,
                  double& width);
  bool SetRescaleSlope(double slope);
  bool SetRangeFromImage(vtkImageData* image);
  void ApplyWindow();

  double GetLevel() const { return m_level; }
  double GetWidth() const;
  void SetLevelWidth(double level, double width);
  void SetWidth(double width);

  double GetBrightness() const;
  bool SetBrightness(double brightness);
  double GetContrast() const;
  bool SetContrast(double contrast);

  double GetRescaleSlope() const { return m_slope; }
  double GetRescaleIntercept() const { return m_intercept; }
  double GetDataRangeWidth() const { return m_rangeWidth; }
  // The lowest of the image's values (rescaled), as the range was last taken from the image.
  double GetDataRangeLow() const { return m_rangeLow; }
  CVisuManager* GetOwner() const { return m_owner; }
  // The toolkit table the 2D views map their slices through (owned here).
  vtkLookupTable* GetLookupTable() const { return m_table; }

 private:
  explicit CLut2D(CVisuManager* owner) : m_owner(owner) {}

  vtkLookupTable* m_table = nullptr;
  double m_width = 256.0;
  double m_level = 127.5;
  double m_slope = 1.0;
  double m_intercept = 0.0;
  double m_rangeWidth = 256.0;
  double m_rangeLow = 0.0;
  CVisuManager* m_owner = nullptr;
};

// A brightness fraction of a context older than version 1.1: out = in x 0.9 + 0.1.
void ConvertLegacyBrightness(const double& in, double& out);
