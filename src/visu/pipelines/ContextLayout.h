// The layout context: what the user changed in the 2D views of a layout (split format, step
// between split slices, slab thickness per view kind), written and read as "LayoutContext" XML.
#pragma once

#include <map>
#include <string>

class CVisuLayout;

class CContextLayout {
 public:
  struct Entry {
    int format = 1;
    int step = 1;
    int thickness = 1;
  };

  explicit CContextLayout(CVisuLayout* layout = nullptr) : m_layout(layout) {}
  virtual ~CContextLayout() = default;

  bool ToXml(std::string& out) const;
  bool FromXml(const std::string& text);
  void Clear();
  int GetLayoutType() const { return m_layoutType; }
  void SetLayoutType(int type) { m_layoutType = type; }
  int GetFormat(int kind) const;
  int GetStep(int kind) const;
  int GetThickness(int kind) const;
  void SetFormat(int kind, int format);
  void SetStep(int kind, int step);
  void SetThickness(int kind, int thickness);
  const std::map<int, Entry>& GetEntries() const { return m_entries; }

  // Copies format, step and thickness of every "PLInfo" of `source` to the "PLInfo" elements
  // of `target` with the same "pipeline"; false (target unchanged) when none matched.
  static bool CopyCommonContextInfo(const std::string& source, std::string& target);

 private:
  CVisuLayout* m_layout;
  int m_layoutType = 0;
  std::map<int, Entry> m_entries;
};
