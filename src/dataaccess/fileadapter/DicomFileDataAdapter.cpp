/*
 * Supplies what file adapters share above the element operations that derived classes provide: the
 * simple forms of filling and writing, the element walk, the choice of controller and encoder, and
 * steps used around reads and writes. A read is bracketed by BeginRead and EndRead, which load and
 * close the file unless HoldLoaded keeps it open across several reads. The controller made by
 * CreateDataController is what PrepareFileMetaInformation later checks with, so it has to exist
 * before a checked call.
 */
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"

#include <memory>

#include "dataaccess/controllers/DicomFileDataController.h"
#include "dataaccess/controllers/DicomFileDataControllerFactory.h"
#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/transformers/DataTransformer.h"
#include "datamodel/DataSet.h"
#include "datamodel/FileMetaInformation.h"
#include "datamodel/InstanceRows.h"
#include "dataaccess/modules/ModuleAttributeIds.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

constexpr int32_t kSpecificCharacterSetId = 57;  // (0008,0005)

ImageDataRow* AsImageRow(DataRow* row) {
  // A null row, another family, or a row whose class does not match its family all give null, so
  // callers need a single test.
  return row != nullptr && row->IsOfFamily(DataRowFamily::Image) ? dynamic_cast<ImageDataRow*>(row)
                                                                 : nullptr;
}

}  // namespace

DicomFileDataAdapter::DicomFileDataAdapter(const std::string& path) : m_path(path) {}

DicomFileDataAdapter::~DicomFileDataAdapter() = default;

bool DicomFileDataAdapter::Fill(DataSet& dataSet) {
  m_error.Reset();
  if (dataSet.GetKind() != DataSetKind::PatientData) return false;
  DataRowCollection rows;
  const int32_t optionA = 0;
  const int32_t optionB = 0;
  const int32_t optionC = 1;
  const int32_t optionD = 0;
  const int32_t sopClass = 0;
  // The rows collected here are local and dropped on return; the caller finds the result in the
  // data set.
  return Fill(dataSet, rows, &optionA, &optionB, &optionC, &optionD, &sopClass);
}

bool DicomFileDataAdapter::WriteRows(DataRowCollection& rows) {
  const TransferSyntax::Enum syntax = TransferSyntax::ExplicitVRLittleEndian;
  const int32_t option = 0;
  for (DataRow* row : rows) {
    // A collection without image rows writes nothing and still succeeds.
    if (!row->IsOfFamily(DataRowFamily::Image)) continue;
    if (!WriteImage(row, &syntax, option)) return false;
  }
  return true;
}

bool DicomFileDataAdapter::ReadElements(DicomDataElementHandler& handler) {
  if (!OpenFile(DicomFileOpenMode::Read, std::string())) return false;
  // Elements walked before a Specific Character Set element get the default repertoire.
  MultiCharSetDataType characterSet(CharSet::DefaultRepertoire);
  bool answer = true;
  for (DicomDataElement* element = FirstElement(); element != nullptr && answer;
       element = NextElement()) {
    // The element that carries the character set only updates the running value; the elements
    // after it receive the new one.
    if (element->GetAttributeId() == kSpecificCharacterSetId)
      characterSet.SetCode(element->GetCodec().GetText(), "\\");
    else
      element->SetCharacterSet(characterSet);
    answer = handler.OnElement(element);
  }
  // The file is closed also when the handler stopped the walk early, and a failed close overrides
  // a true answer.
  if (!CloseFile()) return false;
  return answer;
}

bool DicomFileDataAdapter::CreateDataController(DataRow* row, const TransferSyntax::Enum* syntax) {
  // Releasing first means a refused row leaves no controller or encoder of an earlier row behind.
  ReleaseDicomData();
  if (row == nullptr) return false;
  const DicomFileDataControllerFactory factory;
  if (row->IsOfFamily(DataRowFamily::Image)) {
    auto* image = dynamic_cast<ImageDataRow*>(row);
    if (image == nullptr) return false;
    // The factory's smart pointer gives up ownership here; from now on ReleaseDicomData deletes
    // the controller.
    m_dataController = factory.Create(image->sopClass.GetValue()).release();
    if (m_dataController == nullptr) return false;
    if (syntax != nullptr)
      m_pixelEncoder = DataTransformerModule::DataTransformerEncoder::Create(*image, *syntax);
    // Without a syntax no encoder is made, so an image row answers false although its controller
    // exists and stays held until the next release.
    return m_pixelEncoder != nullptr;
  }
  if (row->IsOfFamily(DataRowFamily::PresentationState)) {
    auto* state = dynamic_cast<InstanceDataRow*>(row);
    if (state == nullptr) return false;
    m_dataController = factory.Create(state->sopClass.GetValue()).release();
    return m_dataController != nullptr;
  }
  return false;
}

DicomDataElement* DicomFileDataAdapter::FindSequenceItem(const int32_t& id,
                                                         DicomDataElement* parent, uint32_t index) {
  // The sequence element is only a handle for reaching the item and is deleted on return; the item
  // is a separate object that the caller deletes.
  std::unique_ptr<DicomDataElement> sequence(FindElement(id, parent, 0));
  if (sequence == nullptr) return nullptr;
  return GetItem(sequence.get(), index);
}

bool DicomFileDataAdapter::RemoveElement(const int32_t&) {
  return true;
}

bool DicomFileDataAdapter::IsEncodedPixelData(DicomDataElement*) {
  return false;
}

bool DicomFileDataAdapter::LoadFile() {
  return OpenFile(DicomFileOpenMode::Read, std::string());
}

bool DicomFileDataAdapter::HoldLoaded(bool hold) {
  // Holds do not nest: asking for the state already in force does nothing, so one
  // HoldLoaded(false) ends any number of HoldLoaded(true) calls.
  if (hold == m_held) return true;
  if (hold) {
    m_held = LoadFile();
    return m_held;
  }
  // The hold ends even if the close then fails.
  m_held = false;
  return CloseFile();
}

bool DicomFileDataAdapter::BeginRead() {
  // Being held is not enough, since a CloseFile in between may have released the file; it is then
  // loaded again and the hold goes on.
  return (m_held && IsLoaded()) || LoadFile();
}

bool DicomFileDataAdapter::EndRead() {
  return m_held || CloseFile();
}

bool DicomFileDataAdapter::DecodePixelData(DataRow* row, const int32_t* optionA, int32_t alignment,
                                           int32_t interlacing) {
  ImageDataRow* image = AsImageRow(row);
  // The three bits combine to 0x0310. Option 0x0001 shares no bit with it, so nothing is decoded
  // and the answer is true; 0x0011 shares 0x0010 and goes on to the decoder.
  const int32_t frameBits = DicomFillOption::IconOrSelectedFrame | DicomFillOption::SelectedFrame |
                            DicomFillOption::AllFrames;
  if (image == nullptr || optionA == nullptr || (*optionA & frameBits) == 0) return true;
  // The transfer syntax must already be in the row, so this has to run after the fill has read the
  // file meta information.
  if (image->fileMetaInformation.transferSyntax.IsUnset()) return false;
  std::unique_ptr<DataTransformerModule::DataTransformerDecoder> decoder(
      DataTransformerModule::DataTransformerDecoder::Create(*image, alignment, interlacing));
  if (decoder == nullptr) return false;
  // Has to precede Decode, which may place the frame in the caller's memory; null means none was
  // offered.
  decoder->SetCallerMemory(m_frameMemory);
  return decoder->Decode(*image);
}

bool DicomFileDataAdapter::RemovePixelData(DataRow* row, const std::vector<int32_t>* attributeIds) {
  // Only the removal of Pixel Data decides the answer; the results of removing the listed ids are
  // ignored.
  bool result = true;
  const ImageDataRow* image = AsImageRow(row);
  // An image without complete frames of its own keeps the file's Pixel Data.
  if (image != nullptr && !image->imagePixel.frames.IsIncomplete())
    result = RemoveElement(ModuleAttribute::PixelData);
  if (attributeIds != nullptr)
    for (const int32_t id : *attributeIds) RemoveElement(id);
  return result;
}

bool DicomFileDataAdapter::PrepareFileMetaInformation(DataRow* row,
                                                      const TransferSyntax::Enum* syntax,
                                                      bool check) {
  auto* instance = dynamic_cast<InstanceDataRow*>(row);
  if (instance == nullptr || syntax == nullptr) return false;
  // Built from the row's current SOP class and instance UID, so a later change to either needs
  // another call. The assignment comes before the check, and a refused instance keeps the new
  // values.
  instance->fileMetaInformation =
      DicomFileMetaInformationDataType(instance->sopClass, instance->sopInstanceUID, *syntax);
  // A checked call returns here and leaves the row's Specific Character Set alone; only an
  // unchecked call resets it.
  if (check) return m_dataController != nullptr && m_dataController->CheckInstance(*instance);
  instance->specificCharacterSet.Reset();
  return true;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
