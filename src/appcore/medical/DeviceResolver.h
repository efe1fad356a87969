// Which acquisition device produced an image: the resolver maps the several model names a
// device is written under to one canonical model, and the classifiers give an image row one
// acquisition-device type (the data model's enumeration) from its SOP class, equipment and a
// few acquisition attributes.
#pragma once

#include <map>
#include <string>

namespace ZenaraDental {
namespace DataModule {
class DataRow;
class ImageDataRow;
}  // namespace DataModule
}  // namespace ZenaraDental

namespace VoruzoCore {

class DCMResolver {
 public:
  // The single resolver, made and filled on first use.
  static DCMResolver* GetInstance();
  // Deletes it (the application at exit).
  static void ReleaseInstance();

  virtual ~DCMResolver();
  // The canonical model of a name found in a file (exact match); otherwise the name itself.
  std::string Resolve(const std::string& modelName) const;

 private:
  DCMResolver();
  std::map<std::string, std::string> m_models;
};

}  // namespace VoruzoCore

// The acquisition-device type (0 "Unknown" ... 39 "CRANIOFACIAL") of an image row, 0 for null.
int ClassifyAcquisitionDevice(const ZenaraDental::DataModule::ImageDataRow* image);
// True when the image carries the program's own private creator "ZEDIDU" (0009,0011).
bool IsZediduFile(const ZenaraDental::DataModule::ImageDataRow* image);
// For the program's own files: `pano` when the series' modality is PX, else `ceph`; for any
// other image `defaultValue`.
int SelectPanoOrCeph(const ZenaraDental::DataModule::ImageDataRow* image, int defaultValue,
                     int pano, int ceph);
