// The implant catalogue XML: reading both root forms, the attribute forms and their defaults,
// duplicate implants, and writing the user-made implants in the exact file format.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <memory>
#include <string>

#include "ImplantCatalogueFake.h"
#include "TestData.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"
#include "datamodel/PatientDataSet.h"

namespace {

using namespace ZenaraDental::DataModule;
using zdtest::FakeImplantCatalogue;
using ZenaraDental::DataModule::DataAdapterModule::DataAdapter;
using ZenaraDental::DataModule::DataAdapterModule::XmlCodecModule::ImplantXmlDataAdapter;

// Builds the closing tag from the opening one by taking the text between the bracket and the first
// space or closing bracket. In the implantfile root with an issystem attribute the space is at
// index 12, so 11 characters from index 1 give implantfile.
std::string Catalogue(const std::string& root, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n" + root + body + "</" +
         root.substr(1, root.find_first_of(" >") - 1) + ">";
}

// Only the implant's attributes vary. The brand and manufacturer values are fixed, and
// AttributeFormsAndDefaults checks several of them, so a change here must be made there too.
std::string OneImplant(const std::string& implantAttributes) {
  return "<manufacturer id=\"1.2.3\" name=\"Acme\" version=\"7\">"
         "<brand id=\"1.2.3.1\" name=\"Fix\" r=\"10\" g=\"20\" b=\"30\" model=\"cyl\">"
         "<implant " +
         implantAttributes + "/></brand></manufacturer>";
}

// The count is an EXPECT because a fatal assertion cannot be used in a function that returns a
// value. The callers therefore check the returned pointer for null themselves.
ImplantModelDataRow* OnlyModel(FakeImplantCatalogue& catalogue) {
  EXPECT_EQ(catalogue.Count("Models"), 1u);
  return static_cast<ImplantModelDataRow*>(catalogue.Models().FirstRow());
}

// Switches the process to a comma-decimal locale for the test's lifetime.
class CommaLocale {
 public:
  CommaLocale() {
    try {
      // Constructing a locale the system does not have throws before anything is changed. The
      // object then stays inactive and the test goes on in the current locale.
      m_previous = std::locale::global(std::locale("de_DE.UTF-8"));
      // The C library's locale decides the decimal sign of functions such as strtod and printf, so
      // it has to be switched as well as the C++ one.
      std::setlocale(LC_ALL, "de_DE.UTF-8");
      m_active = true;
    } catch (const std::runtime_error&) {
    }
  }
  ~CommaLocale() {
    // An inactive object changed nothing and so has nothing to restore.
    if (!m_active) return;
    std::locale::global(m_previous);
    std::setlocale(LC_ALL, "C");
  }
  bool Active() const { return m_active; }

 private:
  std::locale m_previous;
  bool m_active = false;
};

TEST(ImplantXmlAdapter, FactoryMakesKindEight) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(8, "<implantfile/>"));
  ASSERT_NE(dynamic_cast<ImplantXmlDataAdapter*>(adapter.get()), nullptr);
  EXPECT_EQ(adapter->GetKind(), 8);
}

TEST(ImplantXmlAdapter, RootFormsAndSystemFlag) {
  struct Case {
    std::string root;
    bool readable;
    bool system;
  };
  // The system flag is read as a number: 1 and 2 set it, while 0, abc and an absent attribute do
  // not. The zedidu root must also carry the type in this exact case and version 1.0; the
  // implantfile root needs neither.
  const Case cases[] = {
      {"<implantfile issystem=\"1\">", true, true},
      {"<implantfile issystem=\"0\">", true, false},
      {"<implantfile issystem=\"abc\">", true, false},
      {"<implantfile>", true, false},
      {"<zedidu type=\"implantlibrary\" version=\"1.0\" issystem=\"2\">", true, true},
      {"<zedidu type=\"implantlibrary\" version=\"1.1\">", false, false},
      {"<zedidu type=\"ImplantLibrary\" version=\"1.0\">", false, false},
      {"<zedidu type=\"implantlibrary\">", false, false},
      {"<catalogue>", false, false},
  };
  for (const Case& c : cases) {
    FakeImplantCatalogue catalogue;
    ImplantXmlDataAdapter adapter(Catalogue(c.root, OneImplant("id=\"9\" name=\"A\"")));
    EXPECT_EQ(adapter.Fill(catalogue), c.readable) << c.root;
    // A refused root must leave no model behind, and there is then no row whose flag could be
    // checked.
    if (!c.readable) {
      EXPECT_EQ(catalogue.Count("Models"), 0u) << c.root;
      continue;
    }
    ImplantModelDataRow* model = OnlyModel(catalogue);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->isSystem.GetValue(), c.system) << c.root;
    // The flag counts as present even where the root has no issystem attribute.
    EXPECT_TRUE(model->isSystem.IsPresent());
  }
}

TEST(ImplantXmlAdapter, AttributeFormsAndDefaults) {
  // Activity is not checked here, so the test also runs where the locale is not installed. With
  // it, the dot in 1.5 and the comma in 12,5 must both still be read as decimal signs.
  CommaLocale locale;
  FakeImplantCatalogue catalogue;
  ImplantXmlDataAdapter adapter(
      Catalogue("<implantfile>", OneImplant("id=\"9\" name=\"A \xC3\xA9\" lowerdiameter=\"-1\" "
                                            "upperdiameter=\"4x\" lenght=\"12,5\" r=\"300\" "
                                            "g=\"zz\" sy=\"1.5\"")));
  ASSERT_TRUE(adapter.Fill(catalogue));
  ImplantModelDataRow* model = OnlyModel(catalogue);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->identifier.GetValue(), "9");
  EXPECT_EQ(model->name.GetEncodedValue(1), "A \xC3\xA9");
  EXPECT_DOUBLE_EQ(model->length.GetValue(), 12.5);
  EXPECT_FALSE(model->length.IsUnset());
  EXPECT_TRUE(model->lowerDiameter.IsUnset());  // explicit -1
  EXPECT_TRUE(model->upperDiameter.IsUnset());  // not wholly a number
  // Only the low byte of the colour is kept: 300 - 256 = 44. The green value zz is no number at
  // all and stays unset.
  EXPECT_EQ(model->red.GetValue(), 44);
  EXPECT_TRUE(model->green.IsUnset());
  // The sx attribute is absent, yet the scale reads as a present 0, unlike the diameters above,
  // which stay unset when they hold no usable number.
  EXPECT_DOUBLE_EQ(model->scaleX.GetValue(), 0.0);
  EXPECT_TRUE(model->scaleX.IsPresent());
  EXPECT_FALSE(model->scaleX.IsUnset());
  EXPECT_DOUBLE_EQ(model->scaleY.GetValue(), 1.5);
  // Neither version nor status is in the input; these are the defaults the reader fills in.
  EXPECT_EQ(model->version.GetEncodedValue(1), "0");
  EXPECT_EQ(model->status.GetEncodedValue(1), "new");

  ImplantBrandDataRow* brand = nullptr;
  ImplantManufacturerDataRow* manufacturer = nullptr;
  ASSERT_TRUE(catalogue.GetBrandOfModel(model, brand));
  ASSERT_TRUE(catalogue.GetManufacturerOfBrand(brand, manufacturer));
  EXPECT_EQ(brand->blue.GetValue(), 30);
  EXPECT_EQ(brand->model.GetEncodedValue(1), "cyl");
  EXPECT_EQ(manufacturer->version.GetEncodedValue(1), "7");
  EXPECT_EQ(manufacturer->identifier.GetValue(), "1.2.3");
}

TEST(ImplantXmlAdapter, EmptyBrandsAndDuplicates) {
  {
    // A brand without implants is not stored, nor is a manufacturer left with no brands. That is
    // no error, and neither are the comment and the loose text.
    FakeImplantCatalogue catalogue;
    ImplantXmlDataAdapter adapter(
        Catalogue("<implantfile>",
                  "<manufacturer name=\"M\"><brand name=\"A\"/><brand name=\"B\"/>"
                  "</manufacturer><!-- note -->text"));
    EXPECT_TRUE(adapter.Fill(catalogue));
    EXPECT_EQ(catalogue.Count("Manufacturers"), 0u);
    EXPECT_EQ(catalogue.Count("Brands"), 0u);
  }
  {
    // Identifier 5 occurs twice in one brand, which fails the whole fill. The rows read before the
    // duplicate are dropped too; the counts are unsigned, so a sum of 0 means all three tables are
    // empty.
    FakeImplantCatalogue catalogue;
    ImplantXmlDataAdapter adapter(
        Catalogue("<implantfile>",
                  "<manufacturer name=\"M\"><brand name=\"A\"><implant id=\"5\"/>"
                  "<implant id=\"6\"/><implant id=\"5\"/></brand></manufacturer>"));
    EXPECT_FALSE(adapter.Fill(catalogue));
    EXPECT_EQ(
        catalogue.Count("Manufacturers") + catalogue.Count("Brands") + catalogue.Count("Models"),
        0u);
  }
  {
    // The same identifier in two brands is allowed, and a repeated manufacturer or brand is merged
    // into the first by name. M thus has brands A and B, with 5 and 7 under A and 5 under B, which
    // makes three models.
    FakeImplantCatalogue catalogue;
    ImplantXmlDataAdapter adapter(
        Catalogue("<implantfile>",
                  "<manufacturer name=\"M\"><brand name=\"A\"><implant id=\"5\"/></brand>"
                  "<brand name=\"B\"><implant id=\"5\"/></brand></manufacturer>"
                  "<manufacturer name=\"M\"><brand name=\"A\"><implant id=\"7\"/>"
                  "</brand></manufacturer>"));
    EXPECT_TRUE(adapter.Fill(catalogue));
    EXPECT_EQ(catalogue.Count("Manufacturers"), 1u);
    EXPECT_EQ(catalogue.Count("Brands"), 2u);
    EXPECT_EQ(catalogue.Count("Models"), 3u);
  }
}

TEST(ImplantXmlAdapter, FillManufacturersAndRefusals) {
  FakeImplantCatalogue catalogue;
  ImplantXmlDataAdapter adapter(
      Catalogue("<implantfile>",
                "<manufacturer name=\"M\" version=\"3\"/><manufacturer name=\"N\"/>"
                "<manufacturer name=\"M\"/>"));
  // Unlike Fill, this keeps manufacturers that have no brands. The second M is skipped without
  // failing the call, leaving M and N.
  EXPECT_TRUE(adapter.FillManufacturers(catalogue));
  EXPECT_EQ(catalogue.Count("Manufacturers"), 2u);

  // Neither parsable text nor a readable file; a data set of another kind keeps its rows.
  ImplantXmlDataAdapter missing("/nowhere/catalogue.xml");
  EXPECT_FALSE(missing.Fill(catalogue));
  // The two manufacturers from the call above are gone: Fill empties the data set even when its
  // source cannot be read.
  EXPECT_EQ(catalogue.Count("Manufacturers"), 0u);
  ImplantXmlDataAdapter broken("<implantfile><manufacturer>");
  EXPECT_FALSE(broken.Fill(catalogue));
  // Nested deeper than TinyXML's recursion survives: refused unparsed.
  std::string deep;
  for (int i = 0; i < 40000; ++i) deep += "<b>";
  ImplantXmlDataAdapter nested(Catalogue("<implantfile>", deep));
  EXPECT_FALSE(nested.Fill(catalogue));
  EXPECT_EQ(catalogue.Count("Manufacturers"), 0u);
  PatientDataSet patients;
  EXPECT_FALSE(adapter.Fill(patients));
  EXPECT_FALSE(adapter.Update(patients));
}

TEST(ImplantXmlAdapter, WritesUserImplantsInTheFileFormat) {
  CommaLocale locale;
  // Here the locale is required, because without it the dots in the written numbers would prove
  // nothing.
  EXPECT_TRUE(locale.Active()) << "the de_DE.UTF-8 locale (locales-all) is missing";
  const std::string folder = zdtest::MakeTempDir();
  FakeImplantCatalogue catalogue;
  {
    // The values are chosen to change or need care on the way out: an ampersand to escape, a
    // non-ASCII name, a decimal comma that becomes a dot, and 0.000001, which is written as 1e-06.
    ImplantXmlDataAdapter reader(Catalogue(
        "<implantfile issystem=\"0\">",
        "<manufacturer id=\"1.9\" name=\"Acme &amp; Co\" version=\"2\">"
        "<brand id=\"1.9.1\" name=\"Fix\" r=\"1\" g=\"2\" b=\"3\" model=\"cyl\">"
        "<implant id=\"1.9.1.1\" name=\"\xC3\x98 4.1\" upperdiameter=\"4.1\" "
        "lowerdiameter=\"3.5\" lenght=\"12,5\" r=\"200\" g=\"100\" b=\"0\" model=\"cone\" "
        "sx=\"1\" sy=\"1\" sz=\"0.000001\" version=\"4\" status=\"update\"/>"
        "</brand></manufacturer>"));
    ASSERT_TRUE(reader.Fill(catalogue));
  }
  const std::string path = folder + "/personal.xml";
  ImplantXmlDataAdapter writer(path);
  ASSERT_TRUE(writer.Update(catalogue));
  const std::string text = zdtest::ReadFileBytes(path);
  // Searching backwards from position 0 can only match at the start, so this checks that the file
  // begins with the declaration.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>", 0), 0u)
      << text;
  // The input had the implantfile root, but the writer uses the zedidu form and gives it no
  // issystem attribute. The implants therefore read back as user-made.
  EXPECT_NE(text.find("<zedidu type=\"implantlibrary\" version=\"1.0\">"), std::string::npos);
  EXPECT_NE(text.find("<manufacturer id=\"1.9\" name=\"Acme &amp; Co\" version=\"2\">"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<brand id=\"1.9.1\" name=\"Fix\" r=\"1\" g=\"2\" b=\"3\" model=\"cyl\">"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<implant id=\"1.9.1.1\" name=\"\xC3\x98 4.1\" upperdiameter=\"4.1\" "
                      "lowerdiameter=\"3.5\" lenght=\"12.5\" r=\"200\" g=\"100\" b=\"0\" "
                      "model=\"cone\" sx=\"1\" sy=\"1\" sz=\"1e-06\" version=\"4\" "
                      "status=\"update\" />"),
            std::string::npos)
      << text;

  // Read back from the file.
  FakeImplantCatalogue again;
  ImplantXmlDataAdapter reader(path);
  ASSERT_TRUE(reader.Fill(again));
  ImplantModelDataRow* model = OnlyModel(again);
  ASSERT_NE(model, nullptr);
  EXPECT_DOUBLE_EQ(model->length.GetValue(), 12.5);
  EXPECT_DOUBLE_EQ(model->scaleZ.GetValue(), 1e-6);
  EXPECT_FALSE(model->isSystem.GetValue());

  // One implant on its own, then a system implant, which is not written.
  const std::string single = folder + "/single.xml";
  ImplantXmlDataAdapter one(single);
  ASSERT_TRUE(one.UpdateModifiedRow(model));
  EXPECT_NE(zdtest::ReadFileBytes(single).find("lenght=\"12.5\""), std::string::npos);
  // The row belongs to the second catalogue, and its only implant now becomes a system one. The
  // Update of that catalogue further down relies on this.
  model->isSystem = true;
  const std::string none = folder + "/none.xml";
  ImplantXmlDataAdapter system(none);
  // Leaving out a system implant counts as success, not as a failed save.
  EXPECT_TRUE(system.UpdateModifiedRow(model));
  EXPECT_TRUE(zdtest::ReadFileBytes(none).empty());

  // Only system implants: the declaration and an empty root.
  ASSERT_TRUE(system.Update(again));
  const std::string empty = zdtest::ReadFileBytes(none);
  EXPECT_NE(empty.find("<zedidu type=\"implantlibrary\" version=\"1.0\" />"), std::string::npos)
      << empty;
  // The manufacturer and its brand are left out as well, since they have no user-made implant to
  // carry.
  EXPECT_EQ(empty.find("manufacturer"), std::string::npos);

  // A save that cannot happen reports false.
  ImplantXmlDataAdapter nowhere("/nonexistent-folder/out.xml");
  EXPECT_FALSE(nowhere.Update(catalogue));
}

}  // namespace
