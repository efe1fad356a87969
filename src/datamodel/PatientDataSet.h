// The data set that carries patient data through the program: patients, studies, series with
// one equipment each, and instances, linked into the DICOM hierarchy. The adapters fill it
// (merging what they read with the rows already held, through the installed comparer), the
// volume loader reads the instance rows of a volume from it and the gallery lists its images.
#pragma once

#include <cstdint>

#include "datamodel/DataCollection.h"
#include "datamodel/DataRelation.h"
#include "datamodel/DataRowEvent.h"
#include "datamodel/DataSet.h"
#include "datamodel/DataSetComparer.h"
#include "datamodel/DataTable.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SOPClass.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/TypedTables.h"

namespace ZenaraDental {
namespace DataModule {

class CorePatientDataSet : public DataSet {
 public:
  CorePatientDataSet();
  ~CorePatientDataSet() override;
  // With true, deletes the tables, rows and relations (the data set is then no longer ready).
  void Dispose(bool disposing) override;

  // Every table and relation exists; while false every operation answers false or null.
  bool IsReady() const { return ready_; }

  // New rows, registered with their table (state New) and not yet added; null on failure.
  PatientDataRow* NewPatientRow();
  StudyDataRow* NewStudyRow();
  // In the row class of the SOP class, with the SOP class set.
  SeriesDataRow* NewSeriesRow(SOPClass::Enum sopClass);
  EquipmentDataRow* NewEquipmentRow(SOPClass::Enum sopClass);
  InstanceDataRow* NewInstanceRow(SOPClass::Enum sopClass);
  // New rows holding a copy of the given row's values.
  PatientDataRow* NewPatientRowFrom(const PatientDataRow* row);
  StudyDataRow* NewStudyRowFrom(const StudyDataRow* row);
  SeriesDataRow* NewSeriesRowFrom(const SeriesDataRow* row);
  EquipmentDataRow* NewEquipmentRowFrom(const EquipmentDataRow* row);
  InstanceDataRow* NewInstanceRowFrom(const InstanceDataRow* row);

  // Adds a new row of the table under its parent and raises the level's added event. With
  // `checkDuplicate`, a row the comparer finds equal to one already held is refused. A row
  // that was added but could not be linked is taken out of its table again.
  bool AddPatient(PatientDataRow* patient, bool checkDuplicate);
  bool AddStudy(PatientDataRow* patient, StudyDataRow* study, bool checkDuplicate);
  bool AddSeries(StudyDataRow* study, SeriesDataRow* series, bool checkDuplicate);
  // A series takes one equipment, of its own SOP class unless both rows are of the plain
  // classes. The third argument is not used.
  bool AddEquipment(SeriesDataRow* series, EquipmentDataRow* equipment, bool checkDuplicate);
  // An instance must be of its series' SOP class unless the series is a plain series and the
  // instance a plain instance or image.
  bool AddInstance(SeriesDataRow* series, InstanceDataRow* instance, bool checkDuplicate);

  // The first held row the comparer finds equal to the candidate; false without a comparer.
  bool FindMatchingPatient(const PatientDataRow* candidate, PatientDataRow*& match);
  bool FindMatchingStudy(PatientDataRow* patient, const StudyDataRow* candidate,
                         StudyDataRow*& match);
  bool FindMatchingSeries(StudyDataRow* study, const SeriesDataRow* candidate,
                          SeriesDataRow*& match);
  // Also false when the comparer says instances never match.
  bool FindMatchingInstance(SeriesDataRow* series, const InstanceDataRow* candidate,
                            InstanceDataRow*& match);
  bool FindEquipmentOfSeries(SeriesDataRow* series, EquipmentDataRow*& equipment);

  // The children of a held row (true also for none); the collection is cleared first.
  bool GetStudiesOfPatient(PatientDataRow* patient, DataCollection<StudyDataRow*>& studies);
  bool GetSeriesOfStudy(StudyDataRow* study, DataCollection<SeriesDataRow*>& series);
  bool GetInstancesOfSeries(SeriesDataRow* series, DataCollection<InstanceDataRow*>& instances);
  bool GetPatients(DataCollection<PatientDataRow*>& patients);
  bool GetInstances(DataCollection<InstanceDataRow*>& instances);

  // The parent of a held row; true only when there is exactly one.
  bool GetPatientOfStudy(StudyDataRow* study, PatientDataRow*& patient);
  bool GetStudyOfSeries(SeriesDataRow* series, StudyDataRow*& study);
  bool GetSeriesOfInstance(InstanceDataRow* instance, SeriesDataRow*& series);
  bool GetEquipmentOfSeries(SeriesDataRow* series, EquipmentDataRow*& equipment);
  bool GetStudyOfInstance(InstanceDataRow* instance, StudyDataRow*& study);
  bool GetPatientOfInstance(InstanceDataRow* instance, PatientDataRow*& patient);

  // Raised after a row was added and linked; nothing in the program subscribes yet.
  event<DataRowEventArgs<PatientDataRow>>& PatientAdded() { return patientAdded_; }
  event<DataRowEventArgs<StudyDataRow>>& StudyAdded() { return studyAdded_; }
  event<DataRowEventArgs<SeriesDataRow>>& SeriesAdded() { return seriesAdded_; }
  event<DataRowEventArgs<EquipmentDataRow>>& EquipmentAdded() { return equipmentAdded_; }
  event<DataRowEventArgs<InstanceDataRow>>& InstanceAdded() { return instanceAdded_; }

  // The tables, for the data sets that extend this one with tables of their own.
  DataTableInterface<PatientDataRow>* GetPatientsTable() const { return patients_; }
  DataTableInterface<StudyDataRow>* GetStudiesTable() const { return studies_; }
  SeriesDataTable* GetSeriesTable() const { return series_; }
  EquipmentDataTable* GetEquipmentsTable() const { return equipments_; }
  InstanceDataTable* GetInstancesTable() const { return instances_; }

 protected:
  // For the data sets of another kind built on this one (transfers); with `setUpTables`
  // false no table is made and the data set stays unready.
  CorePatientDataSet(int32_t kind, bool setUpTables);

 private:
  void Initialize(bool setUpTables);
  bool SetUpTables();
  bool IsHeld(DataTable* table, DataRow* row) const;

  bool ready_ = false;
  DataTableInterface<PatientDataRow>* patients_ = nullptr;
  DataTableInterface<StudyDataRow>* studies_ = nullptr;
  SeriesDataTable* series_ = nullptr;
  EquipmentDataTable* equipments_ = nullptr;
  InstanceDataTable* instances_ = nullptr;
  OneToManyDataRelation* patientStudy_ = nullptr;
  OneToManyDataRelation* studySeries_ = nullptr;
  OneToOneDataRelation* seriesEquipment_ = nullptr;
  OneToManyDataRelation* seriesInstance_ = nullptr;

  event<DataRowEventArgs<PatientDataRow>> patientAdded_;
  event<DataRowEventArgs<StudyDataRow>> studyAdded_;
  event<DataRowEventArgs<SeriesDataRow>> seriesAdded_;
  event<DataRowEventArgs<EquipmentDataRow>> equipmentAdded_;
  event<DataRowEventArgs<InstanceDataRow>> instanceAdded_;
};

class PresentationStatePatientDataSet : public CorePatientDataSet {
 public:
  PresentationStatePatientDataSet() = default;
  ~PresentationStatePatientDataSet() override = default;

 protected:
  using CorePatientDataSet::CorePatientDataSet;
};

// The patient data set the program's clients construct.
class PatientDataSet : public PresentationStatePatientDataSet {
 public:
  PatientDataSet() = default;
  ~PatientDataSet() override = default;

 protected:
  using PresentationStatePatientDataSet::PresentationStatePatientDataSet;
};

// Decides whether a row read anew is a row already held, level by level.
class PatientDataSetComparer : public DataSetComparer {
 public:
  explicit PatientDataSetComparer(bool instancesNeverMatch)
      : instancesNeverMatch_(instancesNeverMatch ? 1 : 0) {}

  // Rows of different families never match; nor do rows of a family without a comparison
  // (equipment, presentation states, ...).
  bool Equals(const DataRow* candidate, const DataRow* existing) const override;

  virtual bool EqualInstances(const InstanceDataRow& candidate,
                              const InstanceDataRow& existing) const = 0;
  virtual bool EqualSeries(const SeriesDataRow& candidate, const SeriesDataRow& existing) const = 0;
  virtual bool EqualStudies(const StudyDataRow& candidate, const StudyDataRow& existing) const = 0;
  virtual bool EqualPatients(const PatientDataRow& candidate,
                             const PatientDataRow& existing) const = 0;

  // Every instance read is a new one (the volume loader's choice).
  bool InstancesNeverMatch() const { return instancesNeverMatch_ != 0; }

 private:
  int32_t instancesNeverMatch_;
};

// Instances, series and studies match on their UIDs; patients on their ID and their family
// and given names, and only when the candidate has all three.
class BasicPatientDataSetComparer : public PatientDataSetComparer {
 public:
  using PatientDataSetComparer::PatientDataSetComparer;

  bool EqualInstances(const InstanceDataRow& candidate,
                      const InstanceDataRow& existing) const override;
  bool EqualSeries(const SeriesDataRow& candidate, const SeriesDataRow& existing) const override;
  bool EqualStudies(const StudyDataRow& candidate, const StudyDataRow& existing) const override;
  bool EqualPatients(const PatientDataRow& candidate,
                     const PatientDataRow& existing) const override;
};

// Patients match on their ID alone; a blank ID never matches, so patients without an ID are
// never merged.
class LoosyPatientDataSetComparer : public BasicPatientDataSetComparer {
 public:
  using BasicPatientDataSetComparer::BasicPatientDataSetComparer;

  bool EqualPatients(const PatientDataRow& candidate,
                     const PatientDataRow& existing) const override;
};

// The patient data set (or the transfer data set built on it) that holds the row; null for a
// null row, a row outside a table or a row of another data set.
CorePatientDataSet* GetPatientDataSetOfRow(const DataRow* row);
PatientDataRow* GetPatientOfStudyRow(StudyDataRow* study);
StudyDataRow* GetStudyOfSeriesRow(SeriesDataRow* series);
EquipmentDataRow* GetEquipmentOfSeriesRow(SeriesDataRow* series);
SeriesDataRow* GetSeriesOfInstanceRow(InstanceDataRow* instance);
EquipmentDataRow* GetEquipmentOfInstanceRow(InstanceDataRow* instance);
bool GetInstancesOfSeriesRow(SeriesDataRow* series, DataCollection<InstanceDataRow*>& instances);

}  // namespace DataModule
}  // namespace ZenaraDental
