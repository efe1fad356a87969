// One layer of annotation objects: every object in insertion order, and the same objects split
// by coordinate unit (image pixels, then percentages of the drawing area) for the drawing.
#pragma once

#include <list>
#include <memory>
#include <vector>

class GraphicObjectBase;

class GraphicObjectContainerSorted {
 public:
  explicit GraphicObjectContainerSorted(int layer, bool ownsItems = true)
      : m_layer(layer), m_owns(ownsItems) {}
  // An owning layer deletes its objects with their follower chains.
  ~GraphicObjectContainerSorted();
  GraphicObjectContainerSorted(const GraphicObjectContainerSorted&) = delete;
  GraphicObjectContainerSorted& operator=(const GraphicObjectContainerSorted&) = delete;

  // False for null and for an object of neither unit (it stays in the main list).
  bool Add(GraphicObjectBase* object);
  // Objects of both units.
  size_t Count() const { return m_pixel.size() + m_display.size(); }
  bool IsEmpty() const { return Count() == 0; }
  const std::vector<GraphicObjectBase*>& GetList() const { return m_all; }
  const std::vector<GraphicObjectBase*>& GetPixelObjects() const { return m_pixel; }
  const std::vector<GraphicObjectBase*>& GetDisplayObjects() const { return m_display; }
  void SetOwnsItems(bool owns) { m_owns = owns; }
  bool OwnsItems() const { return m_owns; }
  void SetLayer(int layer) { m_layer = layer; }
  int GetLayer() const { return m_layer; }

 private:
  int m_layer;
  bool m_owns;
  std::vector<GraphicObjectBase*> m_all, m_pixel, m_display;
};

using AnnotationLayerList = std::list<std::unique_ptr<GraphicObjectContainerSorted>>;
