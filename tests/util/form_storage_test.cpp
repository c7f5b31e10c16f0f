/*
 * Saves form properties and free-standing values to an ini file and checks that they return. A
 * form is built from text, shown, changed and closed; the test then looks at the file and often
 * shows a second form built from the same text. Showing a form reads the file and closing it
 * writes, so values meant for saving are set after Show, while values set before Show stand for
 * the designed state that the stored one replaces. Both forms share the path held by the fixture.
 */
#include "util/form_storage.h"

#include <gtest/gtest.h>

#include "platform/rtl/code_page.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/ini_file.h"
#include "tests/util/test_components.h"
#include "tests/util/util_test_support.h"

namespace {

// `lines` goes between the parentheses as it is, so the caller passes names already quoted and
// separated by commas; an empty text gives an empty list. Options is empty to keep placement keys
// out of the section, which lets tests compare the whole file with a short literal.
std::string BoxForm(const std::string& ini, const std::string& lines,
                    const std::string& more = "") {
  return "Plain : TPlain {\n"
         "  Storage1 : TFormStorage {\n"
         "    IniFileName = " +
         Quoted(ini) +
         "\n"
         "    Options = []\n"
         "    StoredProps = (" +
         lines +
         ")\n"
         "  }\n"
         "  Box1 : TTestBox { }\n"
         "  Box2 : TTestBox { }\n" +
         more + "}\n";
}

// Looks up by the present name, so after a rename the new name must be used. The result is null
// when no component has that name or when it is of another class.
TTestBox* Box(TForm* form, const char* name) {
  return dynamic_cast<TTestBox*>(form->FindComponent(name));
}

// Relies on the fixed name "Storage1" that BoxForm gives the storage component.
TFormStorage* StorageOf(TForm* form) {
  return dynamic_cast<TFormStorage*>(form->FindComponent("Storage1"));
}

class FormStorageTest : public ::testing::Test {
 protected:
  TTempFolder dir_;
  // Built from dir_, which therefore has to be declared first. GoogleTest makes a new fixture
  // object for every test, so no test sees another's file.
  std::string ini_ = dir_.File("storage.ini");
};

// Link is listed for two boxes because one test needs both a set reference and an empty one.
const char* kAllKinds =
    "\"Box1.Text\", \"Box1.ItemIndex\", \"Box1.Checked\", \"Box1.Zoom\", \"Box1.Ratio\", "
    "\"Box1.Big\", \"Box1.Kind\", \"Box1.Styles\", \"Box1.Lines\", \"Box1.Items\", "
    "\"Box1.Link\", \"Box2.Link\", \"Box1.Font\", \"Box1.Color\"";

// Every kind of property, written under its key and read back by a new
// copy of the form.
TEST_F(FormStorageTest, PropertiesOfEveryKindComeBack) {
  TPlain* form = LoadForm<TPlain>(BoxForm(ini_, kAllKinds));
  form->Show();
  TTestBox* box = Box(form, "Box1");
  // The outer blanks are there to be trimmed; the one between the words must stay.
  box->SetText("  Žluťoučký kůň  ");
  box->SetItemIndex(-3);
  box->SetChecked(true);
  box->SetZoom(1.0 / 3.0);
  box->SetRatio(0.1f);
  // This is -(2^53 + 1), which a double cannot hold: a path through floating point would give back
  // ...992 instead of ...993.
  box->SetBig(-9007199254740993LL);
  box->SetKind(tkGamma);
  box->SetStyles({tsBold, tsWide});
  // Three lines, the middle one empty and the last with outer blanks. Unlike Text, lines are not
  // trimmed, so Item2 is expected as "  c  ".
  box->Lines()->SetText("a\r\n\r\n  c  \r\n");
  auto* item = static_cast<TTestItem*>(box->Items()->Add());
  item->SetCaption("první");
  item->SetWidth(40);
  static_cast<TTestItem*>(box->Items()->Add())->SetCaption("druhá");
  box->SetLink(Box(form, "Box2"));
  Box(form, "Box2")->SetLink(nullptr);
  box->Font()->SetName("Arial");
  box->Font()->SetColor(clRed);
  box->FontChanged();
  box->SetColor(clYellow);
  form->Close();
  delete form;

  TIniFile file(ini_);
  // Simple values sit in the form's own section as Component_Property. A font is spread over
  // several keys, a collection leaves its count here as "Box1_Items.Count", and an empty reference
  // is spelled "(null)".
  const std::pair<const char*, const char*> keys[] = {
      {"Box1_Text", "Žluťoučký kůň"},  // trimmed
      {"Box1_ItemIndex", "-3"},
      {"Box1_Checked", "True"},
      {"Box1_Zoom", "0.333333333333333"},
      {"Box1_Ratio", "0.1"},
      {"Box1_Big", "-9007199254740993"},
      {"Box1_Kind", "tkGamma"},
      {"Box1_Styles", "[tsBold,tsWide]"},
      {"Box1_Items.Count", "2"},
      {"Box1_Link", "Box2"},
      {"Box2_Link", "(null)"},
      {"Box1_FontName", "Arial"},
      {"Box1_FontColor", "clRed"},
      {"Box1_Color", "clYellow"},
  };
  // The default "?" tells a missing key from one stored with an empty value.
  for (const auto& [key, value] : keys)
    EXPECT_EQ(file.ReadString("TPlain", key, "?"), value) << key;
  // String lists and collection items have sections of their own, named after the form's section
  // plus the key. A list keeps its Count there, while a collection's Count was checked above in
  // the form's section.
  EXPECT_EQ(file.ReadString("TPlain.Box1_Lines", "Count", ""), "3");
  EXPECT_EQ(file.ReadString("TPlain.Box1_Lines", "Item2", ""), "  c  ");
  EXPECT_EQ(file.ReadString("TPlain.Box1_Items", "Item0_Caption", ""), "první");
  EXPECT_EQ(file.ReadString("TPlain.Box1_Items", "Item0_Width", ""), "40");
  EXPECT_EQ(file.ReadString("TPlain.Box1_Items", "Item1_Caption", ""), "druhá");

  form = LoadForm<TPlain>(BoxForm(ini_, kAllKinds));
  box = Box(form, "Box1");
  box->SetLink(form);  // replaced by the stored reference
  // A link that is already set shows that the stored "(null)" really clears it; on a box without a
  // link the check would prove nothing.
  Box(form, "Box2")->SetLink(box);
  // Restoring must replace the designed items, not add to them: with this one kept, the count
  // below would be 3 instead of 2.
  static_cast<TTestItem*>(box->Items()->Add())->SetCaption("designed");
  form->Show();
  EXPECT_EQ(box->GetText(), "Žluťoučký kůň");
  EXPECT_EQ(box->ItemIndex(), -3);
  EXPECT_TRUE(box->Checked());
  // Compared with the 15 digits in the file, not with 1.0 / 3.0. The two differ by about 3.3e-16,
  // some six steps of a double, and EXPECT_DOUBLE_EQ allows four.
  EXPECT_DOUBLE_EQ(box->Zoom(), 0.333333333333333);
  EXPECT_FLOAT_EQ(box->Ratio(), 0.1f);
  EXPECT_EQ(box->Big(), -9007199254740993LL);
  EXPECT_EQ(box->Kind(), tkGamma);
  EXPECT_EQ(box->Styles(), (TTestStyles{tsBold, tsWide}));
  EXPECT_EQ(box->Lines()->Text(), "a\r\n\r\n  c  \r\n");
  ASSERT_EQ(box->Items()->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(box->Items()->Items(0))->Caption(), "první");
  EXPECT_EQ(static_cast<TTestItem*>(box->Items()->Items(0))->Width(), 40);
  EXPECT_EQ(static_cast<TTestItem*>(box->Items()->Items(1))->Caption(), "druhá");
  EXPECT_EQ(box->Link(), Box(form, "Box2"));
  EXPECT_EQ(Box(form, "Box2")->Link(), nullptr);
  EXPECT_EQ(box->GetFont().GetName(), "Arial");
  EXPECT_EQ(box->GetFont().GetColor(), clRed);
  EXPECT_EQ(box->Color(), clYellow);
  form->Close();
  delete form;
}

// Texts written by hand: what fits is taken, what does not leaves the
// property as it was, and the next one still follows.
TEST_F(FormStorageTest, TextsThatDoNotFitAreSkipped) {
  WriteBytes(ini_,
             "[TPlain]\n"
             "Box1_Styles=[tsItalic, unknown,tsWide]\n"
             "Box1_Kind=TKBETA\n"
             "Box1_ItemIndex=twelve\n"
             "Box1_Checked=maybe\n"
             "Box1_Zoom=1,5\n"
             "Box1_Link=Nowhere.Box9\n"
             "Box1_Text=taken\n"
             "Box1_Items.Count=-4\n"
             "[TPlain.Box1_Lines]\n"
             "Count=999999999\n"
             "Item0=x\n");
  TPlain* form = LoadForm<TPlain>(BoxForm(ini_, kAllKinds));
  TTestBox* box = Box(form, "Box1");
  // Set before Show and different from what a fresh box holds where it matters, so that a property
  // left alone can be told from one that was reset.
  box->SetChecked(true);
  box->SetZoom(2);
  box->SetLink(Box(form, "Box2"));
  box->Lines()->Add("kept");
  static_cast<TTestItem*>(box->Items()->Add())->SetCaption("kept");
  form->Show();
  // The unknown name is dropped by itself; its neighbours in the set still count, and the blank
  // after the comma does no harm.
  EXPECT_EQ(box->Styles(), (TTestStyles{tsItalic, tsWide}));
  EXPECT_EQ(box->Kind(), tkBeta);
  EXPECT_EQ(box->ItemIndex(), 0);  // an integer that is no number reads as 0
  EXPECT_TRUE(box->Checked());
  // "1,5" is not read as 1.5 nor cut to 1; the whole text is refused and the 2 set above stays.
  EXPECT_EQ(box->Zoom(), 2);
  EXPECT_EQ(box->Link(), Box(form, "Box2"));  // no such form: unchanged
  EXPECT_EQ(box->GetText(), "taken");
  EXPECT_EQ(box->Items()->Count(), 1);
  // The impossible Count rejects the list as a whole, so even the valid Item0=x is not taken.
  EXPECT_EQ(box->Lines()->Text(), "kept\r\n");
  delete form;
}

TEST_F(FormStorageTest, FloatsUseAPointWhateverTheDecimalSeparator) {
  // FormatSettings is global and would carry the comma into later tests, so it is put back in the
  // last line. The checks between are EXPECT, which go on after a failure; an ASSERT would return
  // before that line.
  char saved = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = ',';
  TPlain* form = LoadForm<TPlain>(BoxForm(ini_, "\"Box1.Zoom\""));
  form->Show();
  Box(form, "Box1")->SetZoom(1234.5);
  form->Close();
  delete form;
  EXPECT_EQ(TIniFile(ini_).ReadString("TPlain", "Box1_Zoom", ""), "1234.5");
  form = LoadForm<TPlain>(BoxForm(ini_, "\"Box1.Zoom\""));
  form->Show();
  EXPECT_EQ(Box(form, "Box1")->Zoom(), 1234.5);
  delete form;
  FormatSettings.DecimalSeparator = saved;
}

// References to components of another form are "Form.Component".
TEST_F(FormStorageTest, ReferencesAcrossForms) {
  TPlain* other = LoadForm<TPlain>("Other : TPlain {\n  Target : TTestBox { }\n}\n");
  other->Show();  // a form of the program, with a window
  TPlain* form = LoadForm<TPlain>(BoxForm(ini_, "\"Box1.Link\""));
  form->Show();
  Box(form, "Box1")->SetLink(other->FindComponent("Target"));
  form->Close();
  delete form;
  // The prefix is the other form's name, "Other", not its class TPlain.
  EXPECT_EQ(TIniFile(ini_).ReadString("TPlain", "Box1_Link", ""), "Other.Target");
  // The other form must still exist here, because the stored text is turned back into a pointer by
  // looking up its names during Show.
  form = LoadForm<TPlain>(BoxForm(ini_, "\"Box1.Link\""));
  form->Show();
  EXPECT_EQ(Box(form, "Box1")->Link(), other->FindComponent("Target"));
  delete form;
  delete other;
}

TEST_F(FormStorageTest, LinesFollowTheirComponents) {
  // A line naming a missing component is dropped when the form is read; a
  // property the component does not have writes nothing.
  TPlain* form = LoadForm<TPlain>(
      BoxForm(ini_, "\"Gone.Text\", \"Box1.NoSuch\", \"Box1.Text\", \" Box2 . Text \", \"Bad\""));
  // This is the storage's own list, not a snapshot: the checks below watch it change, and it must
  // not be used after the form is deleted.
  TStrings* lines = StorageOf(form)->StoredProps();
  // "Gone.Text" and "Bad" are out, while "Box1.NoSuch" stays because its component exists. The
  // blanks in " Box2 . Text " are kept for now and vanish once the line is rewritten for the new
  // name.
  EXPECT_EQ(lines->Text(), "Box1.NoSuch\r\nBox1.Text\r\n Box2 . Text \r\n");
  form->Show();
  Box(form, "Box1")->SetText("one");
  // A renamed component keeps its line under its new name.
  Box(form, "Box2")->SetName("Renamed");
  Box(form, "Renamed")->SetText("two");
  form->Close();
  EXPECT_EQ(lines->Text(), "Box1.NoSuch\r\nBox1.Text\r\nRenamed.Text\r\n");
  EXPECT_EQ(ReadBytes(ini_), "[TPlain]\nFormVersion=0\nBox1_Text=one\nRenamed_Text=two\n");
  // A destroyed component takes its lines with it.
  delete Box(form, "Box1");
  // Both lines of Box1 go, the one with the unknown property included.
  EXPECT_EQ(lines->Text(), "Renamed.Text\r\n");
  // Lines set while the form runs are bound to its components.
  TStringList fresh;
  fresh.Add("Renamed.Checked");
  fresh.Add("Missing.Text");
  StorageOf(form)->SetStoredProps(&fresh);
  EXPECT_EQ(lines->Text(), "Renamed.Checked\r\n");
  delete form;
}

TEST_F(FormStorageTest, StoredValuesAreTextAndMayBeScrambled) {
  TPlain* form = LoadForm<TPlain>(BoxForm(ini_, ""));
  TStoredValues* values = StorageOf(form)->StoredValues();
  TStoredValue* secret = values->AddValue();
  secret->SetName("Secret");
  // The expected 0a0908 is the text combined with the key by exclusive or, in hex: 'a' 0x61 with
  // 'k' 0x6b gives 0a, 'b' gives 09 and 'c' gives 08.
  secret->SetKeyString("k");
  secret->SetValue(Variant("abc"));
  TStoredValue* count = values->AddValue();
  count->SetName("Count");
  count->SetValue(Variant(42));
  // The handler changes the value on its way to the file, so 42 is stored as 43.
  count->OnSave = [](TStoredValue*, Variant& v) { v = Variant(v.AsInteger() + 1); };
  TStoredValue* when = values->AddValue();
  when->SetName("When");
  when->SetValue(Variant(true));
  // Names are unique regardless of case. AddValue has already added its entry when SetName throws,
  // so the next line removes that unnamed last one.
  EXPECT_THROW(values->AddValue()->SetName("SECRET"), EListError);
  values->Delete(values->Count() - 1);
  EXPECT_EQ(values->IndexOf("count"), 1);
  form->Show();
  form->Close();
  delete form;
  EXPECT_EQ(ReadBytes(ini_), "[TPlain]\nFormVersion=0\nSecret=0a0908\nCount=43\nWhen=True\n");

  form = LoadForm<TPlain>(BoxForm(ini_, ""));
  values = StorageOf(form)->StoredValues();
  for (const char* name : {"Secret", "Count", "Missing"}) {
    TStoredValue* v = values->AddValue();
    v->SetName(name);
    // The key is not taken from the file, so the second form has to set the same one to get "abc"
    // back.
    v->SetKeyString(std::string(name) == "Secret" ? "k" : "");
    v->SetValue(Variant(7));
  }
  // The handler receives the text read from the file, "43", hence the appended mark.
  values->FindValue("Count")->OnRestore = [](TStoredValue*, Variant& v) {
    v = Variant(v.AsString() + "!");
  };
  form->Show();
  // The integer 7 set above does not decide the type: what comes back from the file is a string.
  EXPECT_EQ(VarType(values->FindValue("Secret")->Value()), varString);
  EXPECT_EQ(values->FindValue("Secret")->Value().AsString(), "abc");
  EXPECT_EQ(values->FindValue("Count")->Value().AsString(), "43!");
  EXPECT_EQ(values->FindValue("Missing")->Value().AsString(), "7");  // the default, as text
  delete form;
}

// Whatever the user types comes back unchanged: through single values,
// stored values and string lists (an edit's text loses only its outer
// blanks, as stored properties are trimmed).
TEST_F(FormStorageTest, AnyTypedTextComesBack) {
  // Texts that an ini reader could mistake for something else: quotes, comment signs, a section
  // header, an equals sign, outer blanks.
  const std::string texts[] = {
      "\"v uvozovkách\"",
      "'apostrofy'",
      "a = b",
      "; středník",
      "  mezery  ",
      "\"",
      "Příliš žluťoučký kůň úpěl ďábelské ódy",
      "[Sekce]",
      "# hash",
      "100% \\ %s",
  };
  TPlain* form = LoadForm<TPlain>(BoxForm(ini_, "\"Box1.Lines\""));
  TStoredValues* values = StorageOf(form)->StoredValues();
  // With the WriteString calls below, every text is stored three ways. The final count for ten
  // texts is thus FormVersion, 2 * 10 single and stored values, the list's Count and 10 items, 32
  // in total.
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    TStoredValue* v = values->AddValue();
    v->SetName("Value" + std::to_string(i));
    v->SetValue(Variant(texts[i]));
    Box(form, "Box1")->Lines()->Add(texts[i]);
  }
  form->Show();
  for (std::size_t i = 0; i < std::size(texts); ++i)
    StorageOf(form)->WriteString("Single" + std::to_string(i), texts[i]);
  form->Close();
  delete form;

  form = LoadForm<TPlain>(BoxForm(ini_, "\"Box1.Lines\""));
  values = StorageOf(form)->StoredValues();
  // Added in the same order as before, so index i below matches texts[i].
  for (std::size_t i = 0; i < std::size(texts); ++i)
    values->AddValue()->SetName("Value" + std::to_string(i));
  form->Show();
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(values->StoredValue(static_cast<int>(i))->Value().AsString(), texts[i]);
    EXPECT_EQ(Box(form, "Box1")->Lines()->Strings(static_cast<int>(i)), texts[i]);
    // Written as "Single", read as "single": key case does not matter.
    EXPECT_EQ(StorageOf(form)->ReadString("single" + std::to_string(i), "?"), texts[i]);
  }
  delete form;
  // Another program reads the file, every key once.
  EXPECT_EQ(ConfigParserEntries(ini_).size(), 1 + 2 * std::size(texts) + 1 + std::size(texts));
}

}  // namespace
