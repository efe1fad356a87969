/*
 * Holds the fixed English messages for the numbered errors and the small record that carries one
 * error from where it arises to the caller. The record and the table are independent: Set stores
 * whatever code and text it is given, and DataAdapterErrorText turns a code into its message only
 * when asked. A record moves between a connection or command and its adapter by assignment, and
 * Reset brings it back to the state without error.
 */
#include "dataaccess/adapters/DataAdapterError.h"

#include <iterator>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

// Subtracted from a code to get its place in the table, so code 8 (FillNoConnection) reads entry
// 6, the Fill message. Code 1 means no error and has no entry. Changing this number would shift
// every message.
constexpr int32_t kFirstCode = 2;

// Codes 2 to 82 in order; the families are: 2-9 Fill and Update, 10-70 the dBase patient cards,
// 71-75 the DICOM connection and insert command, 76-82 the request store and XML connections.
const char* const kErrorTexts[] = {
    "Can't perform Update operation: adapter parameters not initialized",
    "Can't perform Update operation: adapter connection not initialized",
    "Can't perform Update operation: no affected rows found for this operation",
    "Can't perform Update operation: wrong data row state encountered for this operation",
    "Can't perform Update operation: data row not initialized or data row attribute missing",
    "Can't perform Update operation: data file does not exist or is not accessible",
    "Can't perform Fill operation: adapter connection not initialized",
    "Can't allocated memory (NULL pointer returned)",
    "Can't create database: connection data not initialized",
    "Can't create database: Data4::create() call failed",
    "Can't open database: connection data not initialized",
    "Can't open database: Data4::open() call failed",
    "Can't open database: Data4::open() call failed after database creation",
    "Can't close database: connection data not initialized",
    "Can't close database: Data4::close() call failed",
    "Can't set field value: Field4::init() call failed",
    "Can't set field value: Field4::assign() call failed",
    "Can't get field value: Field4::init() call failed",
    "Can't get field value: Field4::str() call failed",
    "Can't verify patient name: Data4::seek() call failed",
    "Can't verify external id: Data4::seek() call failed",
    "Can't find internal id: Data4::seek() call failed",
    "Can't process current record: invalid filename",
    "Can't check patient existence: can't retrieve matching record",
    "Can't check patient existence: Data4::seek() call failed",
    "Can't insert record: bad or missing required lastname parameter",
    "Can't insert record: bad or missing required firstname parameter",
    "Can't insert record: bad or missing required birthdate parameter",
    "Can't insert record: bad optional Kanji lastname parameter",
    "Can't insert record: bad optional Kanji firstname parameter",
    "Can't insert record: bad optional social security number parameter",
    "Can't insert record: bad optional street parameter",
    "Can't insert record: bad optional zipcode parameter",
    "Can't insert record: bad optional city parameter",
    "Can't insert record: bad optional phone #1 parameter",
    "Can't insert record: bad optional phone #2 parameter",
    "Can't insert record: bad optional information parameter",
    "Can't insert record: bad optional picture parameter",
    "Can't insert record: bad optional external id parameter",
    "Can't insert record: invalid filename",
    "Can't insert record: patient already exists",
    "Can't insert record: external id already exists",
    "Can't insert record: internal id not found",
    "Can't insert record: external id not found",
    "Can't insert record: internal id limit reached",
    "Can't insert record: Data4::appendStart() call failed",
    "Can't insert record: Data4::append() call failed",
    "Can't delete record: invalid filename",
    "Can't delete record: bad or missing internal id required condition",
    "Can't delete record: given internal id not found",
    "Can't update record: bad or missing internal id required condition",
    "Can't update record: bad optional lastname parameter",
    "Can't update record: bad optional firstname parameter",
    "Can't update record: bad optional birthdate parameter",
    "Can't update record: bad optional Kanji lastname parameter",
    "Can't update record: bad optional Kanji firstname parameter",
    "Can't update record: bad optional social security number parameter",
    "Can't update record: bad optional street parameter",
    "Can't update record: bad optional zipcode parameter",
    "Can't update record: bad optional city parameter",
    "Can't update record: bad optional phone #1 parameter",
    "Can't update record: bad optional phone #2 parameter",
    "Can't update record: bad optional information parameter",
    "Can't update record: bad optional picture parameter",
    "Can't update record: no parameter provided",
    "Can't update record: invalid filename",
    "Can't update record: given internal id not found",
    "Can't update record: another patient with same lastname+firstname+birthdate already exists",
    "Can't select record(s): missing required callback handler",
    "Can't open DICOM connection: server data not initialized",
    "Can't test DICOM connection: server data not initialized",
    "Can't test connection: C-ECHO failed",
    "Can't perform Insert command: command not initialized",
    "Can't perform Insert command: operation failed",
    "Can't initialize Store operation: connection data not initialized",
    "Can't initialize Store operation: request repository not accessible",
    "Can't initialize Store operation: request repository not writable",
    "Can't open connection: connection information not initialized",
    "Can't open connection: database directory not accessible",
    "Can't open connection: database directory not writable",
    "Can't open connection: database file not accessible",
};

// Taken from the array itself, so the range check in DataAdapterErrorText follows the table when
// it grows.
constexpr int32_t kTextCount = static_cast<int32_t>(std::size(kErrorTexts));
// The last code is 2 + 81 - 1 = 82. An entry added or dropped in the middle would give all later
// codes their neighbour's message, and this stops the build when the count changes. It does not
// notice two entries that trade places, so new texts belong at the end, with this number raised to
// match.
static_assert(kTextCount == 81, "codes 2 to 82 each have a text");

}  // namespace

// Accepts any number, so a caller can pass a record's code without checking it first. FillRefused
// (83) also gives an empty result, and its reason has to be read from the record's own text.
std::string DataAdapterErrorText(int32_t code) {
  // The upper bound is 2 + 81 = 83, the first code refused. Both tests must come before the
  // subtraction below, which would otherwise index outside the array: code 1 would give -1.
  if (code < kFirstCode || code >= kFirstCode + kTextCount) return std::string();
  return kErrorTexts[code - kFirstCode];
}

// The member initializers have already run, so Reset reads a base detail of 0 and the new record
// holds code 1, detail 0 and no text.
DataAdapterError::DataAdapterError() {
  Reset();
}

// Copies the base detail as well, so a later Reset of this record returns to the detail of the
// record it was copied from. Assigning a record to itself changes nothing. A member added to the
// class must be added here too, while the defaulted copy constructor picks it up by itself.
DataAdapterError& DataAdapterError::operator=(const DataAdapterError& other) {
  m_baseDetail = other.m_baseDetail;
  m_code = other.m_code;
  m_detail = other.m_detail;
  m_text = other.m_text;
  return *this;
}

// The record stays usable afterwards, because it is merely back in its state without error.
void DataAdapterError::Dispose(bool) {
  Reset();
}

// Replaces the whole previous error; nothing is merged or kept from it. The code is not checked
// against the table and an empty text is not filled in from it, so the Fill and Update callers
// that pass no text leave the message to DataAdapterErrorText. Passing NoError makes IsError false
// whatever the other two values are.
void DataAdapterError::Set(int32_t code, int32_t detail, const std::string& text) {
  m_code = code;
  m_detail = detail;
  m_text = text;
}

// Fill and Update call this at their start, so an error left by an earlier run is not taken for
// one of the current run.
void DataAdapterError::Reset() {
  m_code = DataAdapterErrorCode::NoError;
  // The base detail itself is left alone, so repeated resets give the same result.
  m_detail = m_baseDetail;
  m_text.clear();
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
