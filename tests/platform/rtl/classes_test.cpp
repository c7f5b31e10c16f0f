/*
 * Exercises the component model: ownership, removal notices, names, the loading protocol and the
 * registry that reads and writes properties by name. Most tests build small trees of probe
 * components that append what they are told to a shared log, then compare the whole log, so the
 * order of events is checked as well as their presence. Owned components are created with new and
 * freed by their owner unless a test deletes them first. The registry tests depend on a
 * registration that runs during static initialisation, before any test starts.
 */
#include "platform/rtl/classes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// A component that records what it is told and whether Loaded ran.
class TProbe : public TComponent {
 public:
  // The base constructor inserts the probe into its owner before log_ is set and before it has a
  // name, so an owner that logs the insertion writes " +" followed by nothing.
  explicit TProbe(TComponent* AOwner, std::vector<std::string>* log = nullptr)
      : TComponent(AOwner), log_(log) {}
  // Runs before the base destructor, which sends the removal notices and frees owned components.
  // "free X" therefore comes ahead of all entries that X's removal causes.
  ~TProbe() override {
    if (log_) log_->push_back("free " + Name());
  }

  TComponent* Partner = nullptr;  // a reference that must be cleared on removal
  // Set from the state at the moment Loaded runs; it must stay false, as reading has to be over by
  // then.
  bool LoadedWhileReading = false;
  int LoadedCalls = 0;
  bool Flag() const { return flag_; }
  void SetFlag(bool v) { flag_ = v; }
  int Count() const { return count_; }
  void SetCount(int v) { count_ = v; }
  TProbe* Link() const { return link_; }
  void SetLink(TProbe* v) { link_ = v; }

 protected:
  // Passes the notice to the base class first, then logs notices about other components only.
  // Partner is cleared with or without a log, which is how the tests see that a removal notice
  // arrived.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (log_ && AComponent != this)
      log_->push_back(Name() + (Operation == opInsert ? " +" : " -") + AComponent->Name());
    if (Operation == opRemove && AComponent == Partner) Partner = nullptr;
  }
  // Samples the state before calling the base Loaded, so that a change made there cannot hide what
  // the state was.
  void Loaded() override {
    LoadedWhileReading = ComponentState().Contains(csReading);
    ++LoadedCalls;
    if (log_) log_->push_back("loaded " + Name());
    TComponent::Loaded();
  }

 private:
  // Not owned and may be null. It must outlive the probe, whose destructor still writes to it.
  std::vector<std::string>* log_;
  bool flag_ = true;
  int count_ = 0;
  TProbe* link_ = nullptr;
};

class TOther : public TPersistent {};

// The call goes through a TObject pointer, yet the name is that of the real class, without the
// unnamed namespace around it.
TEST(ObjectTest, ClassNameIsTheDynamicUnqualifiedName) {
  TProbe probe(nullptr);
  TObject* o = &probe;
  EXPECT_EQ(o->ClassName(), "TProbe");
  EXPECT_EQ(TOther().ClassName(), "TOther");
}

TEST(PersistentTest, AssignWithoutHandlerRaisesTheAssignError) {
  TOther a, b;
  try {
    a.Assign(&b);
    // FAIL ends the test if Assign returns. It does not throw, so the handler below cannot swallow
    // it.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TOther to a TOther");
  }
  try {
    a.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TOther");
  }
}

TEST(ComponentTest, OwnerFreesWhatItOwnsAndSiblingsAreToldOnRemoval) {
  // Declared before the components, since they write to it until they are destroyed.
  std::vector<std::string> log;
  auto* form = new TProbe(nullptr, &log);
  form->SetName("Form");
  auto* a = new TProbe(form, &log);
  a->SetName("A");
  auto* b = new TProbe(form, &log);
  b->SetName("B");
  a->Partner = b;
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(form->Components(1), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  // Look-up ignores case: "a" finds the component named "A".
  EXPECT_EQ(form->FindComponent("a"), a);
  EXPECT_EQ(form->FindComponent("missing"), nullptr);

  log.clear();
  delete b;  // destroyed on its own: removed from the owner, siblings told
  EXPECT_EQ(a->Partner, nullptr);
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"free B", "A -B", "Form -B"}));

  log.clear();
  delete form;
  // No "Form -A" appears: once ~TProbe has run for the form, its Notification override is no
  // longer reached, and the base destructor then frees A.
  EXPECT_EQ(log, (std::vector<std::string>{"free Form", "free A"}));
}

// Notices skip the components they cannot change, but reach every one
// that may hold a reference: an override of Notification, one that owns
// components (also when it gained them after it was sorted out), one with a
// free-notification link.
TEST(ComponentTest, NoticesReachEveryComponentThatMayHoldAReference) {
  std::vector<std::string> log;
  TComponent form(nullptr);
  auto* early = new TProbe(&form, &log);
  early->SetName("Early");
  for (int i = 0; i < 3; ++i) new TComponent(&form);  // plain: passed over
  auto* holder = new TComponent(&form);  // plain while it owns nothing
  auto* target = new TProbe(&form, &log);
  target->SetName("Target");
  new TComponent(&form);  // sorts out the holder as plain
  auto* inner = new TProbe(holder, &log);  // now the holder passes notices on
  inner->SetName("Inner");
  inner->Partner = target;
  early->Partner = target;
  auto* late = new TProbe(&form, &log);
  late->SetName("Late");
  late->Partner = target;
  TProbe other(nullptr, &log);
  other.SetName("Other");
  auto* linked = new TComponent(&form);  // plain, but linked across owners
  other.Partner = linked;
  // The form is not the owner of the listener, so without this link the removal of the linked
  // component would never reach it.
  linked->FreeNotification(&other);

  log.clear();
  delete target;
  EXPECT_EQ(early->Partner, nullptr);
  EXPECT_EQ(inner->Partner, nullptr);
  EXPECT_EQ(late->Partner, nullptr);
  // The newest first, as the owner's list runs backwards.
  EXPECT_EQ(log, (std::vector<std::string>{"free Target", "Late -Target", "Inner -Target",
                                           "Early -Target"}));
  log.clear();
  delete linked;
  EXPECT_EQ(other.Partner, nullptr);
  // (told through the link first, then as a sibling)
  EXPECT_EQ(log, (std::vector<std::string>{"Other -", "Late -", "Inner -", "Early -"}));
}

// 20,000 components inserted into one owner and destroyed with it: each
// insertion and removal took time growing with the owner's components.
TEST(ComponentTest, ThousandsOfComponentsComeAndGoInLinearTime) {
  // The clock is read again only after the inner block ends, so freeing the remaining components
  // is part of the measured time.
  const auto start = std::chrono::steady_clock::now();
  {
    TComponent form(nullptr);
    for (int i = 0; i < 20000; ++i) (new TComponent(&form))->SetName("C" + std::to_string(i));
    // Finds "C19999" by its lower-case name at the last index of the 20,000.
    EXPECT_EQ(form.FindComponent("c19999"), form.Components(19999));
    delete form.Components(100);
    EXPECT_EQ(form.ComponentCount(), 19999);
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
}

TEST(ComponentTest, FreeNotificationAcrossOwners) {
  TProbe form1(nullptr), form2(nullptr);
  auto* connection = new TProbe(&form1);
  auto* query = new TProbe(&form2);
  query->Partner = connection;
  connection->FreeNotification(query);
  EXPECT_TRUE(connection->ComponentState().Contains(csFreeNotification));
  delete connection;
  EXPECT_EQ(query->Partner, nullptr);

  // After RemoveFreeNotification nothing is told.
  auto* other = new TProbe(&form1);
  query->Partner = other;
  other->FreeNotification(query);
  other->RemoveFreeNotification(query);
  delete other;
  // Only the pointer value is compared here; the component it pointed to is gone, so it is cleared
  // at once.
  EXPECT_NE(query->Partner, nullptr);
  query->Partner = nullptr;

  // The listener going first drops the link, so no notice reaches freed memory.
  auto* target = new TProbe(nullptr);
  auto* listener = new TProbe(nullptr);
  target->FreeNotification(listener);
  // The order matters: if the target went first, the listener would still exist and the dropped
  // link would not be tested.
  delete listener;
  delete target;
}

TEST(ComponentTest, NamesAreValidatedAndUniquePerOwner) {
  TProbe form(nullptr);
  auto* a = new TProbe(&form);
  auto* b = new TProbe(&form);
  a->SetName("Edit1");
  // Uniqueness ignores case as well, so "EDIT1" clashes with "Edit1".
  EXPECT_THROW(b->SetName("EDIT1"), EComponentError);
  try {
    b->SetName("1st");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "'1st' is not a valid component name");
  }
  try {
    b->SetName("Edit1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named Edit1 already exists");
  }
  a->SetName("edit1");  // a change of case of its own name is fine
  EXPECT_EQ(a->Name(), "edit1");
  // Two components have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_THROW(form.Components(2), EListError);

  // Look-ups by name follow renames, moves to another owner and removals.
  EXPECT_EQ(form.FindComponent("EDIT1"), a);
  a->SetName("Grid");
  EXPECT_EQ(form.FindComponent("edit1"), nullptr);
  EXPECT_EQ(form.FindComponent("gRID"), a);
  b->SetName("Edit1");  // free again
  EXPECT_EQ(form.FindComponent("Edit1"), b);
  TProbe other(nullptr);
  // Inserting into a new owner takes the component out of the old one, including the old owner's
  // name look-up.
  other.InsertComponent(a);
  EXPECT_EQ(form.FindComponent("Grid"), nullptr);
  EXPECT_EQ(other.FindComponent("grid"), a);
  delete b;
  EXPECT_EQ(form.FindComponent("Edit1"), nullptr);
  a->SetName("");
  EXPECT_EQ(other.FindComponent("Grid"), nullptr);
  // An unnamed component is now present, yet an empty name must find nothing.
  EXPECT_EQ(other.FindComponent(""), nullptr);
}

TEST(ComponentTest, InsertComponentMovesBetweenOwners) {
  TProbe form1(nullptr), form2(nullptr);
  auto* c = new TProbe(&form1);
  form2.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &form2);
  EXPECT_EQ(form1.ComponentCount(), 0);
  EXPECT_EQ(form2.ComponentCount(), 1);
  form2.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  // RemoveComponent only detaches. With no owner left, the caller has to free the component.
  delete c;
}

// Components already in the tree are marked before the reader runs. Afterwards Loaded goes from
// the deepest up: C, then its owner A, then Form.
TEST(ComponentTest, LoadingProtocolRunsLoadedBottomUpAfterReading) {
  std::vector<std::string> log;
  TProbe form(nullptr, &log);
  form.SetName("Form");
  auto* a = new TProbe(&form, &log);
  a->SetName("A");
  log.clear();
  TProbe* created = nullptr;
  LoadComponent(&form, [&] {
    EXPECT_TRUE(a->ComponentState().Contains(csReading));
    EXPECT_TRUE(form.ComponentState().Contains(csLoading));
    created = new TProbe(a, &log);  // a reader creates components on the way
    created->SetName("C");
    // C did not exist when the tree was marked, so the reader puts it into the loading state
    // itself; otherwise it would not take part in the Loaded calls.
    created->BeginLoading();
  });
  // (C has no name yet when it is inserted.)
  EXPECT_EQ(log, (std::vector<std::string>{"A +", "loaded C", "loaded A", "loaded Form"}));
  EXPECT_FALSE(a->LoadedWhileReading);
  EXPECT_FALSE(form.ComponentState().Contains(csLoading));
  EXPECT_FALSE(created->ComponentState().Contains(csLoading));

  // A failing reader leaves no component in the loading state.
  EXPECT_THROW(LoadComponent(&form, [] { throw EConvertError("bad"); }), EConvertError);
  // Still 1 from the first load: the failed one cleared the state without calling Loaded.
  EXPECT_EQ(a->LoadedCalls, 1);
  EXPECT_TRUE(a->ComponentState().Empty());
}

// --- Property registry ------------------------------------------------------

enum TShape { shCircle, shSquare };

class TShapeProbe : public TProbe {
 public:
  using TProbe::TProbe;
  TShape Shape() const { return shape_; }
  void SetShape(TShape v) { shape_ = v; }
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  double Ratio() const { return ratio_; }
  void SetRatio(double v) { ratio_ = v; }

 private:
  TShape shape_ = shCircle;
  std::string caption_;
  double ratio_ = 0.5;
};

// Runs once during static initialisation. TProbe is registered before TShapeProbe, which names it
// as its base. A final value such as true or 0 is the default that decides whether a property is
// stored; Caption has none.
const bool registered = [] {
  TClassRegistrar<TProbe>("TProbe", "TComponent")
      .Prop("Flag", &TProbe::Flag, &TProbe::SetFlag, true)
      .Prop("Count", &TProbe::Count, &TProbe::SetCount, 0)
      .Component("Link", &TProbe::Link, &TProbe::SetLink);
  TClassRegistrar<TShapeProbe>("TShapeProbe", "TProbe")
      .Enum("Shape", &TShapeProbe::Shape, &TShapeProbe::SetShape, {"shCircle", "shSquare"},
            std::optional<TShape>(shCircle))
      .Prop("Caption", &TShapeProbe::Caption, &TShapeProbe::SetCaption)
      .Prop("Ratio", &TShapeProbe::Ratio, &TShapeProbe::SetRatio, 0.5);
  return true;
}();

TEST(PropertyRegistryTest, CreatesByClassNameAndSetsPropertiesByName) {
  ASSERT_TRUE(registered);
  TComponent form(nullptr);
  // The class name is matched without regard to case.
  TComponent* c = CreateComponentByClassName("tshapeprobe", &form);
  auto* shape = dynamic_cast<TShapeProbe*>(c);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(c->Owner(), &form);

  // The text read back is in normal form, so it can differ from the text set: "+42" returns as
  // "42" and "SHSQUARE" as "shSquare".
  struct Case {
    const char* name;
    const char* text;
    const char* read_back;
  };
  const Case cases[] = {
      {"Name", "Shape1", "Shape1"},      {"Tag", "-7", "-7"},
      {"Flag", "false", "False"},        {"Count", "+42", "42"},
      {"Shape", "SHSQUARE", "shSquare"}, {"Caption", "Žluťoučký", "Žluťoučký"},
      {"Ratio", "0.25", "0.25"},
  };
  for (const Case& k : cases) {
    SetPropText(c, k.name, k.text);
    EXPECT_EQ(GetPropText(c, k.name), k.read_back) << k.name;
  }
  EXPECT_EQ(shape->Shape(), shSquare);
  EXPECT_EQ(c->Tag(), -7);

  // Stored only when different from the default.
  const TClassInfo* info = GetClassInfo(c);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ClassName(), "TShapeProbe");
  // Flag was set to false above and its default is true, so it counts as stored until it is set
  // back.
  EXPECT_TRUE(info->FindProperty("Flag")->IsStored(c));
  SetPropText(c, "Flag", "True");
  EXPECT_FALSE(info->FindProperty("Flag")->IsStored(c));
  EXPECT_TRUE(info->FindProperty("Caption")->IsStored(c));  // no default: always

  std::vector<std::string> names;
  for (const TPropertyInfo* p : info->Properties()) names.push_back(p->Name);
  // Inherited properties come first, from the base class down, and each class keeps the order of
  // its registration.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Flag", "Count", "Link", "Shape",
                                             "Caption", "Ratio"}));

  // Component references.
  auto* other = new TShapeProbe(&form);
  info->FindProperty("Link")->SetObject(c, other);
  EXPECT_EQ(shape->Link(), other);
  // Link takes a TProbe; the form is a plain TComponent, so the reference is refused.
  EXPECT_THROW(info->FindProperty("Link")->SetObject(c, &form), EPropertyError);
}

TEST(PropertyRegistryTest, ErrorsAndNearestRegisteredBase) {
  ASSERT_TRUE(registered);
  EXPECT_THROW(CreateComponentByClassName("TNoSuchClass", nullptr), EClassNotFound);
  TShapeProbe shape(nullptr);
  EXPECT_THROW(GetPropText(&shape, "Colour"), EPropertyError);
  EXPECT_THROW(SetPropText(&shape, "Count", "12x"), EConvertError);
  // The digits are valid but the number is beyond 32 bits, and that is reported as a conversion
  // error too.
  EXPECT_THROW(SetPropText(&shape, "Count", "99999999999"), EConvertError);
  EXPECT_THROW(SetPropText(&shape, "Shape", "shTriangle"), EConvertError);
  EXPECT_THROW(SetPropText(&shape, "Flag", "yes"), EConvertError);

  // Never registered, so the class information found for it is that of its nearest registered
  // base.
  class TUnregistered : public TShapeProbe {
   public:
    using TShapeProbe::TShapeProbe;
  };
  TUnregistered u(nullptr);
  ASSERT_NE(GetClassInfo(&u), nullptr);
  EXPECT_EQ(GetClassInfo(&u)->ClassName(), "TShapeProbe");
}

TEST(PropertyRegistryTest, SetTextsByIdentifier) {
  const std::vector<std::string> names = {"fpState", "fpPosition", "fpActiveControl"};
  EXPECT_EQ(SetToText(names, 0), "[]");
  // Bit i stands for names[i]: 0b101 has bits 0 and 2 set, giving the first and third names.
  EXPECT_EQ(SetToText(names, 0b101), "[fpState,fpActiveControl]");
  EXPECT_EQ(TextToSet(names, " [ fpstate , FPACTIVECONTROL ] "), 0b101u);
  EXPECT_EQ(TextToSet(names, "[]"), 0u);
  EXPECT_THROW(TextToSet(names, "[fpState,other]"), EConvertError);
  EXPECT_THROW(TextToSet(names, "fpState"), EConvertError);
}

}  // namespace
