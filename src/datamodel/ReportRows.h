// Instances of the maker's private report SOP class: an instance row with a list of pages, each
// page holding image boxes and text boxes, each box a list of integers. The program holds,
// clears, copies and describes this content; nothing lays pages out or prints them, so a report
// read from a file carries its instance attributes and no page.
#pragma once

#include <cstdint>

#include "datamodel/InstanceRows.h"
#include "datamodel/MemberList.h"
#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {

namespace PageBoxKind {
enum Enum : int32_t { Plain = 0, Image = 1, Text = 2 };
}  // namespace PageBoxKind

// A box of a report page: its kind, fixed by its class, and its integer values by index. What
// the values stand for is left to whoever fills the box; a box is only ever a list of integers.
class PageBoxDataType {
 public:
  PageBoxDataType() : PageBoxDataType(PageBoxKind::Plain) {}
  PageBoxDataType(const PageBoxDataType& other) : PageBoxDataType(PageBoxKind::Plain) {
    Assign(other);
  }
  virtual ~PageBoxDataType() { Clear(); }

  // The values only: a box keeps its own kind whatever it is assigned from.
  PageBoxDataType& operator=(const PageBoxDataType& other) {
    ClearIf(false);
    Assign(other);
    return *this;
  }

  void Clear() { values.Reset(); }
  void ClearIf(bool clear) {
    if (clear) Clear();
  }
  void Assign(const PageBoxDataType& other) {
    if (this == &other) return;
    Clear();
    values = other.values;
  }

  int32_t GetBoxKind() const { return boxKind_; }

  MultiCodedStringDataType<NumberDataType<int>, unsigned int> values;

 protected:
  explicit PageBoxDataType(int32_t kind) : boxKind_(kind) {}

 private:
  const int32_t boxKind_;
};

// The two kinds of box; each is built as its kind and stays it.
template <int32_t Kind>
class PageBoxOfKind : public PageBoxDataType {
 public:
  PageBoxOfKind() : PageBoxDataType(Kind) {}
  PageBoxOfKind(const PageBoxOfKind& other) : PageBoxDataType(Kind) { Assign(other); }
  ~PageBoxOfKind() override { ClearIf(false); }

  using PageBoxDataType::operator=;
  PageBoxOfKind& operator=(const PageBoxOfKind& other) {
    PageBoxDataType::operator=(other);
    return *this;
  }
};

class ImageBoxDataType : public PageBoxOfKind<PageBoxKind::Image> {
 public:
  using PageBoxOfKind::PageBoxOfKind;
  using PageBoxOfKind::operator=;
};

class TextBoxDataType : public PageBoxOfKind<PageBoxKind::Text> {
 public:
  using PageBoxOfKind::PageBoxOfKind;
  using PageBoxOfKind::operator=;
};

// A box is never an empty value: every box of a list is described.
template <class Box>
struct PageBoxItemTraits {
  static void Reset(Box& item) { item.Clear(); }
  static bool IsNull(const Box&) { return false; }
  static std::string Describe(const Box&) { return "..."; }
};

template <>
struct MultiItemTraits<ImageBoxDataType> : PageBoxItemTraits<ImageBoxDataType> {};
template <>
struct MultiItemTraits<TextBoxDataType> : PageBoxItemTraits<TextBoxDataType> {};

using ImageBoxListDataType = CoreMultiDataType<ImageBoxDataType, unsigned int>;
using TextBoxListDataType = CoreMultiDataType<TextBoxDataType, unsigned int>;

#define ZD_REPORT_PAGE_MEMBERS(X)     \
  X(ImageBoxListDataType, imageBoxes) \
  X(TextBoxListDataType, textBoxes)

// One page of a report, its boxes keyed by index from 0.
class ReportPageDataType {
 public:
  ReportPageDataType() = default;
  ReportPageDataType(const ReportPageDataType& other);
  virtual ~ReportPageDataType();
  ReportPageDataType& operator=(const ReportPageDataType& other);

  void Clear();
  // No box at all.
  bool IsEmpty() const;

  ZD_REPORT_PAGE_MEMBERS(ZD_DECLARE_MEMBER)
};

template <>
struct MultiItemTraits<ReportPageDataType> : CompositeItemTraits<ReportPageDataType> {};

// An instance of a report SOP class; only ever built as the base of a concrete report kind.
class ReportDataRow : public InstanceDataRow {
 public:
  ReportDataRow();
  ~ReportDataRow() override;
  void Dispose(bool disposing) override;
  // The report's disposal: with false only the report's own content is emptied, with true the
  // instance attributes too.
  void Clear(bool all) { Dispose(all); }
};

using ReportPageListDataType = CoreMultiDataType<ReportPageDataType, unsigned int>;

#define ZD_ZEDIDU_REPORT_ROW_MEMBERS(X) X(ReportPageListDataType, pages)

// A report of the maker's private report SOP class, its pages keyed by index from 0.
class ZediduReportDataRow : public ReportDataRow {
 public:
  ZediduReportDataRow();
  ~ZediduReportDataRow() override;
  void Dispose(bool disposing) override;
  void CopyFrom(const ZediduReportDataRow& other);

  ZD_ZEDIDU_REPORT_ROW_MEMBERS(ZD_DECLARE_MEMBER)
};

}  // namespace DataModule
}  // namespace ZenaraDental
