// The ini files written by form storage, byte for byte, and as Python's
// configparser reads them.

#include <gtest/gtest.h>

#include "platform/gui/application.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"
#include "tests/util/test_components.h"
#include "tests/util/util_test_support.h"
#include "util/form_storage.h"
#include "util/helpers.h"

namespace {

using Entries = std::vector<std::vector<std::string>>;

template <class T>
T* Find(TComponent* form, const std::string& name) {
  auto* c = dynamic_cast<T*>(form->FindComponent(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

std::string SettingsForm(const std::string& ini) {
  return "Settings : TForm2 {\n"
         "  FormStorage1 : TFormStorage {\n"
         "    IniFileName = " +
         Quoted(ini) +
         "\n"
         "    Options = []\n"
         "    StoredProps = (\"ds.Text\", \"os.Text\", \"cpc.Text\", \"mj.Text\",\n"
         "                   \"povol.Checked\", \"pristupc.Checked\")\n"
         "  }\n"
         "  ds : TTestBox { }\n  os : TTestBox { }\n  cpc : TTestBox { }\n"
         "  mj : TTestBox { }\n  povol : TTestBox { }\n  pristupc : TTestBox { }\n"
         "}\n";
}

// The settings form: "FormVersion" first, then the stored properties in the
// order of their lines, check boxes as "True"/"False", a value that comes
// in quotes with one pair more.
TEST(FormStorageLayout, SettingsSectionByteForByte) {
  TTempFolder dir;
  std::string ini = dir.File("smesnast.ini");
  auto* form = LoadForm<TForm2>(SettingsForm(ini));
  form->Show();
  Find<TTestBox>(form, "ds")->SetText("\"Semenářství\"");
  Find<TTestBox>(form, "os")->SetText("Brno - sever");
  Find<TTestBox>(form, "cpc")->SetText("07");
  Find<TTestBox>(form, "mj")->SetText("kg");
  Find<TTestBox>(form, "povol")->SetChecked(true);
  form->Close();
  const std::string expected = Cp1250ToUtf8(
      "[TForm2]\n"
      "FormVersion=0\n"
      "ds_Text=\"\"Semenářství\"\"\n"
      "os_Text=Brno - sever\n"
      "cpc_Text=07\n"
      "mj_Text=kg\n"
      "povol_Checked=True\n"
      "pristupc_Checked=False\n");
  EXPECT_EQ(ReadBytes(ini), expected);
  // Saving again rewrites the same keys in place.
  form->Show();
  form->Close();
  EXPECT_EQ(ReadBytes(ini), expected);
  delete form;

  EXPECT_EQ(ConfigParserEntries(ini), (Entries{{"TForm2", "FormVersion", "0"},
                                               {"TForm2", "ds_Text", "\"\"Semenářství\"\""},
                                               {"TForm2", "os_Text", "Brno - sever"},
                                               {"TForm2", "cpc_Text", "07"},
                                               {"TForm2", "mj_Text", "kg"},
                                               {"TForm2", "povol_Checked", "True"},
                                               {"TForm2", "pristupc_Checked", "False"}}));

  // The program reads single values from another form's section, key case
  // ignored, then points its storage back at its own file.
  TFormStorage reader(Application->MainForm());
  reader.SetIniFileName(ini);
  reader.SetIniSection("TForm2");
  EXPECT_EQ(reader.ReadString("cpc_text", "99"), "07");
  EXPECT_EQ(reader.ReadString("ds_text", ""), "\"Semenářství\"");
  EXPECT_EQ(reader.ReadString("povol_checked", "False"), "True");
  EXPECT_EQ(reader.ReadString("cst_text", "99"), "99");
  reader.SetIniFileName("");
  reader.SetIniSection("");
  EXPECT_EQ(reader.CurrentSection(), "TForm");  // the owner form's class
  EXPECT_EQ(reader.CurrentFileName(), GetAppDir() + DefaultIniFileName());

  // A new copy of the form shows what was saved.
  auto* again = LoadForm<TForm2>(SettingsForm(ini));
  again->Show();
  EXPECT_EQ(Find<TTestBox>(again, "ds")->GetText(), "\"Semenářství\"");
  EXPECT_EQ(Find<TTestBox>(again, "cpc")->GetText(), "07");
  EXPECT_TRUE(Find<TTestBox>(again, "povol")->Checked());
  EXPECT_FALSE(Find<TTestBox>(again, "pristupc")->Checked());
  again->Close();
  delete again;
}

std::string OutputForm(const std::string& ini) {
  return "Output : TForm6 {\n"
         "  Left = 100\n  Top = 50\n  Width = 400\n  Height = 300\n"
         "  FormStorage1 : TFormStorage {\n"
         "    IniFileName = " +
         Quoted(ini) +
         "\n"
         "    Options = [fpState]\n"
         "    StoredProps = (\"ComboBox1.Text\", \"ComboBox1.ItemIndex\", \"TrackBar1.Position\",\n"
         "                   \"Preview1.Zoom\", \"DirDlg1.InitialDir\", \"DirDlg1.Path\")\n"
         "  }\n"
         "  ComboBox1 : TTestBox { }\n  TrackBar1 : TTestBox { }\n  Preview1 : TTestBox { }\n"
         "  DirDlg1 : TTestDirDlg { }\n"
         "}\n";
}

std::string TextForm(const std::string& ini) {
  return "Text : Tdtext {\n"
         "  FormStorage1 : TFormStorage {\n"
         "    IniFileName = " +
         Quoted(ini) +
         "\n"
         "    Options = []\n"
         "    StoredProps = (\"Memo1.Lines\")\n"
         "  }\n"
         "  Memo1 : TTestBox { Lines = (\"designed line\") }\n"
         "}\n";
}

// The output form keeps its placement keys, then its stored properties; the
// extra-text dialog's memo lines go to a section of their own.
TEST(FormStorageLayout, PlacementKeysAndStringListSections) {
  TTempFolder dir;
  std::string ini = dir.File("mixolvar.INI");
  auto* output = LoadForm<TForm6>(OutputForm(ini));
  output->Show();
  Find<TTestBox>(output, "ComboBox1")->SetText("HP LaserJet 4");
  Find<TTestBox>(output, "ComboBox1")->SetItemIndex(2);
  Find<TTestBox>(output, "TrackBar1")->SetPosition(5);
  Find<TTestBox>(output, "Preview1")->SetZoom(125.5);
  Find<TTestDirDlg>(output, "DirDlg1")->SetInitialDir("/home/prodej/dokumenty");
  Find<TTestDirDlg>(output, "DirDlg1")->SetPath("/home/prodej");
  output->Close();
  delete output;

  auto* text = LoadForm<Tdtext>(TextForm(ini));
  text->Show();
  TStrings* lines = Find<TTestBox>(text, "Memo1")->Lines();
  lines->SetText("Dodání do 14 dnů\r\n  odsazený řádek\r\ncena = 100 Kč; bez DPH\r\n");
  text->Close();
  delete text;

  // The maximised position is the frame's width outside the screen.
  std::string maxPos =
      Format("%d,%d", -GetSystemMetrics(SM_CXFRAME), -GetSystemMetrics(SM_CYFRAME));
  const std::string expected = Cp1250ToUtf8(
      "[TForm6]\n"
      "FormVersion=0\n"
      "Flags=0\n"
      "ShowCmd=1\n"
      "PixelsPerInch=96\n"
      "MinMaxPos(1024x768)=-1,-1," +
      maxPos +
      "\n"
      "MinMaxPos=-1,-1," +
      maxPos +
      "\n"
      "NormPos(1024x768)=100,50,500,350\n"
      "NormPos=100,50,500,350\n"
      "Visible=0\n"
      "ComboBox1_Text=HP LaserJet 4\n"
      "ComboBox1_ItemIndex=2\n"
      "TrackBar1_Position=5\n"
      "Preview1_Zoom=125.5\n"
      "DirDlg1_InitialDir=/home/prodej/dokumenty\n"
      "DirDlg1_Path=/home/prodej\n"
      "\n"
      "[Tdtext]\n"
      "FormVersion=0\n"
      "\n"
      "[Tdtext.Memo1_Lines]\n"
      "Count=3\n"
      "Item0=Dodání do 14 dnů\n"
      "Item1=\"  odsazený řádek\"\n"
      "Item2=cena = 100 Kč; bez DPH\n");
  EXPECT_EQ(ReadBytes(ini), expected);

  Entries entries = ConfigParserEntries(ini);
  ASSERT_EQ(entries.size(), 20u);
  EXPECT_EQ(entries[0], (std::vector<std::string>{"TForm6", "FormVersion", "0"}));
  EXPECT_EQ(entries[7], (std::vector<std::string>{"TForm6", "NormPos", "100,50,500,350"}));
  EXPECT_EQ(entries[12], (std::vector<std::string>{"TForm6", "Preview1_Zoom", "125.5"}));
  EXPECT_EQ(entries[15], (std::vector<std::string>{"Tdtext", "FormVersion", "0"}));
  EXPECT_EQ(entries[17],
            (std::vector<std::string>{"Tdtext.Memo1_Lines", "Item0", "Dodání do 14 dnů"}));
  EXPECT_EQ(entries[18],
            (std::vector<std::string>{"Tdtext.Memo1_Lines", "Item1", "\"  odsazený řádek\""}));
  EXPECT_EQ(entries[19],
            (std::vector<std::string>{"Tdtext.Memo1_Lines", "Item2", "cena = 100 Kč; bez DPH"}));

  // The lines come back as they were, blanks and all.
  text = LoadForm<Tdtext>(TextForm(ini));
  text->Show();
  lines = Find<TTestBox>(text, "Memo1")->Lines();
  EXPECT_EQ(lines->Text(), "Dodání do 14 dnů\r\n  odsazený řádek\r\ncena = 100 Kč; bez DPH\r\n");
  // An emptied memo erases its section, so the next showing keeps the
  // lines the form was designed with.
  lines->Clear();
  text->Close();
  delete text;
  EXPECT_EQ(ReadBytes(ini).find("Memo1_Lines"), std::string::npos);
  text = LoadForm<Tdtext>(TextForm(ini));
  text->Show();
  EXPECT_EQ(Find<TTestBox>(text, "Memo1")->Lines()->Text(), "designed line\r\n");
  text->Close();
  delete text;
}

}  // namespace
