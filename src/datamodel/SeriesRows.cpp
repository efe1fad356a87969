/*
 * Defines the series rows, one class for each kind of series. Each constructor runs after that of
 * its base and overwrites the row kind, and the derived kinds also set their modality. Disposal
 * and copying are generated level by level.
 */
#include "datamodel/SeriesRows.h"

#include "datamodel/RowLevel.h"

namespace ZenaraDental {
namespace DataModule {

SeriesDataRow::SeriesDataRow() {
  SetRowKind(DataRowKind::Series);
  seriesInstanceUID.Generate(3, std::string());
}

ZD_DEFINE_TOP_ROW_LEVEL(SeriesDataRow, PatientDataSetDataRow, ZD_SERIES_ROW_MEMBERS)

DxSeriesDataRow::DxSeriesDataRow() {
  SetRowKind(DataRowKind::DxSeries);
  modality = Modality::DX;
}

ZD_DEFINE_ROW_LEVEL(DxSeriesDataRow, SeriesDataRow, ZD_DX_SERIES_ROW_MEMBERS)

IoSeriesDataRow::IoSeriesDataRow() {
  SetRowKind(DataRowKind::IoSeries);
  // Replaces the DX that the base constructor has just set.
  modality = Modality::IO;
}

// Copying such a row uses the CopyFrom of DxSeriesDataRow, which goes on to SeriesDataRow.
ZD_DEFINE_EMPTY_ROW_LEVEL(IoSeriesDataRow, DxSeriesDataRow)

CtSeriesDataRow::CtSeriesDataRow() {
  SetRowKind(DataRowKind::CtSeries);
  modality = Modality::CT;
}

ZD_DEFINE_ROW_LEVEL(CtSeriesDataRow, SeriesDataRow, ZD_FRAME_OF_REFERENCE_MEMBERS)

CrSeriesDataRow::CrSeriesDataRow() {
  SetRowKind(DataRowKind::CrSeries);
  modality = Modality::CR;
}

ZD_DEFINE_ROW_LEVEL(CrSeriesDataRow, SeriesDataRow, ZD_CR_SERIES_ROW_MEMBERS)

XRay3DCraniofacialSeriesDataRow::XRay3DCraniofacialSeriesDataRow() {
  SetRowKind(DataRowKind::XRay3DCraniofacialSeries);
  modality = Modality::DX;
}

// Shares its member list with CtSeriesDataRow, so a change to that list affects both.
ZD_DEFINE_ROW_LEVEL(XRay3DCraniofacialSeriesDataRow, SeriesDataRow, ZD_FRAME_OF_REFERENCE_MEMBERS)

PresentationStateSeriesDataRow::PresentationStateSeriesDataRow() {
  SetRowKind(DataRowKind::PresentationStateSeries);
  modality = Modality::PR;
}

ZD_DEFINE_EMPTY_ROW_LEVEL(PresentationStateSeriesDataRow, SeriesDataRow)

}  // namespace DataModule
}  // namespace ZenaraDental
