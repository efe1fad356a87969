// The implant list: one page of the catalogue held in the implant manager's data set, one row a
// model, with sortable columns. Its rows know their manufacturer, brand and model rows; the
// extended list adds the favourite star and the insert and update times, and asks its panel to
// re-query when a header is clicked.
#pragma once

#include <wx/string.h>

#include "widgets/lists/wxSortableListCtrl.h"

class wxMouseEvent;

namespace ZenaraDental {
namespace DataModule {
class ImplantDataSet;
class ImplantManufacturerDataRow;
class ImplantBrandDataRow;
class ImplantModelDataRow;
}  // namespace DataModule
}  // namespace ZenaraDental

class wxImplantDataSetImplantListCtrl;

// Six columns: manufacturer, brand, reference, length, diameter, apical diameter.
class wxImplantDataSetImplantListCtrlItemData : public wxSortableListCtrlItemData {
 public:
  wxImplantDataSetImplantListCtrlItemData(wxImplantDataSetImplantListCtrl* list,
                                          ZenaraDental::DataModule::ImplantManufacturerDataRow* m,
                                          ZenaraDental::DataModule::ImplantBrandDataRow* b,
                                          ZenaraDental::DataModule::ImplantModelDataRow* l);
  int GetColumnCount() override { return 6; }
  bool GetColumnInfo(int column, wxString& heading, int& format, int& width) override;
  wxString GetText(int column) override;
  int Compare(wxSortableListCtrlItemData* other, int column) override;

  ZenaraDental::DataModule::ImplantModelDataRow* GetModelRow() const { return m_model; }
  ZenaraDental::DataModule::ImplantBrandDataRow* GetBrandRow() const { return m_brand; }
  ZenaraDental::DataModule::ImplantManufacturerDataRow* GetManufacturerRow() const {
    return m_manufacturer;
  }

 protected:
  wxImplantDataSetImplantListCtrl* m_list;
  ZenaraDental::DataModule::ImplantManufacturerDataRow* m_manufacturer;
  ZenaraDental::DataModule::ImplantBrandDataRow* m_brand;
  ZenaraDental::DataModule::ImplantModelDataRow* m_model;
  wxString m_manufacturerName, m_brandName, m_reference;
  double m_diameter = 0.0, m_apicalDiameter = 0.0, m_length = 0.0;
};

// Eight columns (the insert and update times) and the favourite image.
class wxImplantListItemEx : public wxImplantDataSetImplantListCtrlItemData {
 public:
  using wxImplantDataSetImplantListCtrlItemData::wxImplantDataSetImplantListCtrlItemData;
  int GetColumnCount() override { return 8; }
  bool GetColumnInfo(int column, wxString& heading, int& format, int& width) override;
  wxString GetText(int column) override;
  int GetImage() override;
  int Compare(wxSortableListCtrlItemData* other, int column) override;
};

class wxImplantDataSetImplantListCtrl : public wxSortableListCtrl {
 public:
  wxImplantDataSetImplantListCtrl(wxWindow* parent, wxWindowID id, long style);
  ~wxImplantDataSetImplantListCtrl() override;

  virtual void InsertColumns();
  // A new row object (the caller owns it until inserted); empty unless all three rows are given.
  virtual wxImplantDataSetImplantListCtrlItemData* CreateItemData(
      ZenaraDental::DataModule::ImplantManufacturerDataRow* m,
      ZenaraDental::DataModule::ImplantBrandDataRow* b,
      ZenaraDental::DataModule::ImplantModelDataRow* l);
  // Appends a row for every model, grouped by manufacturer and brand.
  bool LoadDataSet(ZenaraDental::DataModule::ImplantDataSet& dataSet);
  // Widens each column that its header or a cell of the rows shown needs wider; none is made
  // narrower (the widths a user dragged stay).
  void WidenColumnsToFit();
  // Deletes the row and takes its model out of the data set.
  bool DeleteRow(long row);
  ZenaraDental::DataModule::ImplantModelDataRow* GetModelRow(long row) const;

 protected:
  ZenaraDental::DataModule::ImplantDataSet* m_dataSet = nullptr;
};

class wxImplantListEx : public wxImplantDataSetImplantListCtrl {
 public:
  explicit wxImplantListEx(wxWindow* parent);
  ~wxImplantListEx() override;

  wxImplantDataSetImplantListCtrlItemData* CreateItemData(
      ZenaraDental::DataModule::ImplantManufacturerDataRow* m,
      ZenaraDental::DataModule::ImplantBrandDataRow* b,
      ZenaraDental::DataModule::ImplantModelDataRow* l) override;

  virtual bool IsFavoriteRow(long row);
  virtual void SetFavoriteRow(long row, bool favorite);
  virtual int GetSortColumn() { return m_sortColumn; }
  virtual int GetSortDirection() { return m_sortDirection; }
  virtual void OnColumnClick(wxListEvent& event);
  virtual void OnLeftDown(wxMouseEvent& event);


 private:
  wxWindow* RowsWindow();
  int m_sortColumn = 0;
  int m_sortDirection = 1;
};
