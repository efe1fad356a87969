// The skin's window and event classes are known to the toolkit by their names: it answers type
// queries for them and makes an empty one by name, as it does for its own classes.
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/object.h>
#include <wx/window.h>

#include <memory>

TEST(ClassRecords, EverySkinClassIsRegisteredUnderItsNameAndMadeByIt) {
  const char* const names[] = {
      "AboutBox",     "TransparentCover", "ModalDialog", "Button",           "ColourPicker",
      "Slider",       "StaticText",       "CheckBox",    "Button2",          "ToggleButton",
      "SettingsDialog", "ScrolledWindow", "Panel",       "StatusBar",        "MultiRangeSlider",
      "MultiRangeEvent", "RadioButton",   "ToggleButtonMultiMode", "ScrollBar", "PopupWin",
      "VListBox",     "WizardDialog"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const wxClassInfo* info = wxClassInfo::FindClass(name);
    ASSERT_NE(info, nullptr) << "not registered";
    EXPECT_TRUE(info->IsDynamic());
    std::unique_ptr<wxObject> made(info->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassInfo()->GetClassName(), info->GetClassName());
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(wxWindow)) || made->IsKindOf(wxCLASSINFO(wxEvent)));
  }
}
