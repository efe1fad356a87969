#pragma once
// The row, table and relation collection that every query of the data model fills: an ordered
// set of pointers that it does not own, with a cursor for First/Next walks.

#include <cstddef>
#include <set>
#include <type_traits>

namespace ZenaraDental {
namespace DataModule {

template <typename T>
class DataCollection;

// Elements are kept in the order of their addresses, not of insertion: callers that show or
// compare rows sort them by their own key.
template <typename T>
class DataCollection<T*> {
 public:
  using Container = std::set<T*>;
  using const_iterator = typename Container::const_iterator;

  DataCollection() : cursor_(elements_.end()) {}
  virtual ~DataCollection() = default;

  // The cursor points into the set, so a copy could not carry it over.
  DataCollection(const DataCollection&) = delete;
  DataCollection& operator=(const DataCollection&) = delete;

  // Returns the first element and leaves the cursor on the one after it; null when empty.
  T* First() {
    cursor_ = elements_.begin();
    return Next();
  }

  // Returns the element under the cursor and moves on; null at the end.
  T* Next() {
    if (cursor_ == elements_.end()) return nullptr;
    T* element = *cursor_;
    ++cursor_;
    return element;
  }

  // Null is refused: First and Next use it to say "no more elements".
  bool Add(T* element) {
    if (element == nullptr) return false;
    return elements_.insert(element).second;
  }

  bool Contains(T* element) const { return elements_.count(element) != 0; }

  // Removing the element under the cursor moves the cursor on, so a First/Next walk may remove
  // the rows it visits.
  bool Remove(T* element) {
    auto it = elements_.find(element);
    if (it == elements_.end()) return false;
    if (it == cursor_) ++cursor_;
    elements_.erase(it);
    return true;
  }

  std::size_t Count() const { return elements_.size(); }
  bool IsEmpty() const { return elements_.empty(); }

  // Forgets every element; nothing is deleted.
  void Clear() {
    elements_.clear();
    cursor_ = elements_.end();
  }

  // Deletes every element through its virtual destructor, then forgets it. The set is emptied
  // before the first deletion so that a destructor never sees a half-deleted collection.
  void DeleteAll() {
    Container doomed;
    doomed.swap(elements_);
    cursor_ = elements_.end();
    for (T* element : doomed) delete element;
  }

  // Fills this collection with the elements of another one of a related element type (the
  // typed row collections from the DataRow* results of tables and relations). An element that is
  // not a T refuses the whole copy: the collection is left empty and false returned.
  template <typename U>
  bool Assign(const DataCollection<U*>& from) {
    Clear();
    for (U* element : from) {
      T* typed = nullptr;
      if constexpr (std::is_convertible_v<U*, T*>) {
        typed = element;
      } else {
        typed = dynamic_cast<T*>(element);
      }
      if (typed == nullptr || !Add(typed)) {
        Clear();
        return false;
      }
    }
    return true;
  }

  // Plain iteration that leaves the cursor alone, for walks that may nest.
  const_iterator begin() const { return elements_.begin(); }
  const_iterator end() const { return elements_.end(); }

 private:
  Container elements_;
  typename Container::iterator cursor_;
};

}  // namespace DataModule
}  // namespace ZenaraDental
