// Containers of annotation objects: a list of element pointers that may own its elements, and
// one layer of annotation objects, which keeps every object in insertion order and the same
// objects split by coordinate unit (image pixels, then percentages of the drawing area).
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

class GraphicObjectBase;
class GraphicObjectContainerSorted;

// Deletes an element of a container (a graphic object with its follower chain) and empties the
// slot; the number of objects deleted.
int DeleteContainerElement(GraphicObjectBase*& element);

// A visitor of the elements of a container; returning false stops the walk.
template <class T>
class CallbackBase {
 public:
  virtual ~CallbackBase() = default;
  virtual bool Call(T* element) = 0;
};

template <class T>
class ObjectContainerTemplate {
 public:
  explicit ObjectContainerTemplate(bool ownsItems) : m_owns(ownsItems) {}
  virtual ~ObjectContainerTemplate() {
    if (m_owns) ObjectContainerTemplate::Clear(true);
  }
  ObjectContainerTemplate(const ObjectContainerTemplate&) = delete;
  ObjectContainerTemplate& operator=(const ObjectContainerTemplate&) = delete;

  void SetOwnsItems(bool owns) { m_owns = owns; }
  bool OwnsItems() const { return m_owns; }
  virtual size_t Count() const { return m_items.size(); }
  bool IsEmpty() const { return Count() == 0; }
  const std::vector<T*>& GetList() const { return m_items; }
  // False for null; otherwise appended.
  virtual bool Add(T* element) {
    if (element == nullptr) return false;
    m_items.push_back(element);
    return true;
  }
  // With deletion every element goes (and the count of objects deleted comes back); without,
  // the list is only emptied (0).
  virtual int Clear(bool deleteElements) {
    int deleted = 0;
    if (deleteElements)
      for (T*& element : m_items)
        if (element) deleted += DeleteContainerElement(element);
    m_items.clear();
    return deleted;
  }
  // Every non-null element in order; false at the first element the callback refuses.
  bool ForEach(CallbackBase<T>& callback) const {
    for (T* element : m_items)
      if (element && !callback.Call(element)) return false;
    return true;
  }

 protected:
  std::vector<T*> m_items;
  bool m_owns;
};

class GraphicObjectContainerSorted : public ObjectContainerTemplate<GraphicObjectBase> {
 public:
  explicit GraphicObjectContainerSorted(int layer, bool ownsItems = true)
      : ObjectContainerTemplate(ownsItems), m_layer(layer) {}
  ~GraphicObjectContainerSorted() override;

  // False for null and for an object of neither unit (it stays in the main list).
  bool Add(GraphicObjectBase* object) override;
  // Objects of both units.
  size_t Count() const override { return m_pixel.size() + m_display.size(); }
  int Clear(bool deleteElements) override;
  const std::vector<GraphicObjectBase*>& GetPixelObjects() const { return m_pixel; }
  const std::vector<GraphicObjectBase*>& GetDisplayObjects() const { return m_display; }
  size_t CountPixelObjects() const { return m_pixel.size(); }
  size_t CountDisplayObjects() const { return m_display.size(); }
  void SetLayer(int layer) { m_layer = layer; }
  int GetLayer() const { return m_layer; }

 private:
  int m_layer;
  std::vector<GraphicObjectBase*> m_pixel, m_display;
};

// The layers of one document, owned.
using AnnotationLayerList = std::list<std::unique_ptr<GraphicObjectContainerSorted>>;
