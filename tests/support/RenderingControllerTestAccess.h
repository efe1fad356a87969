// Direct edits of the rendering configuration's alias and manufacturer tables, for tests that
// need a device the shipped configuration does not list.
#pragma once

#include <string>

#include "presets/RenderingParametersController.h"

struct RenderingParametersControllerTestAccess {
  // The alias ("manufacturer - model") names the manufacturer entry `manufacturerId`.
  static void SetManufacturerAka(RenderingParametersController& controller,
                                 const std::string& aliasKey, const std::string& manufacturerId) {
    controller.m_aliases[aliasKey] =
        RenderingParametersController::Attributes{{"idManufacturer", manufacturerId}};
    controller.m_modified = true;
  }
  // The manufacturer entry `manufacturerId` reads its data from `filename`.
  static void SetManufacturer(RenderingParametersController& controller,
                              const std::string& manufacturerId, const std::string& filename) {
    controller.m_manufacturers[manufacturerId] =
        RenderingParametersController::Attributes{{"filename", filename}};
    controller.m_modified = true;
  }
};
