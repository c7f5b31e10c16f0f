// Change notification of the option objects, components and controllers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/visual/base_controller.h"
#include "ui/visual/vc_object.h"

namespace {

// An option object with two published fields, as the controls' options are
// written.
class TBox : public TVcObject {
 public:
  int Width() const { return width_; }
  // SetField compares before it stores: an equal value changes nothing and notifies nobody, a
  // different one reports through OnChange unless an update is open.
  void SetWidth(int v) { SetField(width_, v); }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v) { SetField(title_, v); }

 protected:
  // The fields are copied directly and not through the setters, which would notify once for each
  // field; Assign then reports the whole copy as one change.
  bool CopyFrom(TPersistent* Source) override {
    auto* s = dynamic_cast<TBox*>(Source);
    // A source of another class goes to the base class, which ends in the EConvertError tested
    // below.
    if (!s) return TVcObject::CopyFrom(Source);
    width_ = s->width_;
    title_ = s->title_;
    return true;
  }

 private:
  int width_ = 0;
  std::string title_;
};

class TCountedController : public TVcBaseController {
 public:
  using TVcBaseController::TVcBaseController;
  int Value() const { return value_; }
  void SetValue(int v) { SetField(value_, v); }

 private:
  int value_ = 0;
};

TEST(VcObject, NotifiesOnlyRealChangesAndOncePerUpdate) {
  TBox box;
  int fired = 0;
  TObject* sender = nullptr;
  box.OnChange = [&](TObject* s) {
    ++fired;
    sender = s;
  };
  box.SetWidth(0);  // the value it has
  box.SetTitle("");
  EXPECT_EQ(fired, 0);
  box.SetWidth(5);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(sender, &box);

  box.BeginUpdate();
  box.SetWidth(6);
  box.SetTitle("a");
  EXPECT_EQ(fired, 1);
  // Two changes were made since BeginUpdate, but closing the update with true sends a single
  // notification, so the count goes from 1 to 2.
  box.EndUpdate(true);
  EXPECT_EQ(fired, 2);

  box.BeginUpdate();
  box.SetWidth(7);
  // Closing with false drops the notification, not the change: the width stays 7.
  box.EndUpdate(false);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(box.Width(), 7);
}

TEST(VcObject, AssignCopiesSameClassNotifiesOnceAndRefusesOthers) {
  TBox a, b;
  b.SetWidth(3);
  b.SetTitle("x");
  int fired = 0;
  a.OnChange = [&](TObject*) { ++fired; };
  // Assigning an object to itself is no change and stays silent.
  a.Assign(&a);
  EXPECT_EQ(fired, 0);
  a.Assign(&b);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(a.Width(), 3);
  EXPECT_EQ(a.Title(), "x");

  class TOther : public TVcObject {
  } other;
  EXPECT_THROW(a.Assign(&other), EConvertError);
  // A null source is refused like a foreign class, and neither attempt notifies.
  EXPECT_THROW(a.Assign(nullptr), EConvertError);
  EXPECT_EQ(fired, 1);
}

TEST(VcObject, OwnerTakesOverChangesOfItsOptions) {
  TBox owner, option;
  int fired = 0;
  owner.OnChange = [&](TObject* s) {
    EXPECT_EQ(s, &owner);
    ++fired;
  };
  // The option hands its change to ChildChanged, which reports it in the owner's name. Listeners
  // therefore see the owner as the sender, not the option.
  option.OnChange = [&](TObject* s) { owner.ChildChanged(s); };
  option.SetWidth(1);
  EXPECT_EQ(fired, 1);
}

TEST(VcController, CallsLinksInOrderAndNotWhileLockedOrLoading) {
  TCountedController c(nullptr);
  std::string calls;
  TVcChangeLink a, b;
  a.OnChange = [&](TObject* s) {
    EXPECT_EQ(s, &c);
    calls += "a";
  };
  b.OnChange = [&](TObject*) { calls += "b"; };
  c.OnChange = [&](TObject*) { calls += "c"; };
  c.AttachLink(&a);
  c.AttachLink(&b);
  // A null link is ignored and adds no entry to the list.
  c.AttachLink(nullptr);
  EXPECT_EQ(a.Sender(), &c);
  c.SetValue(1);
  // The controller's own OnChange runs first, then the links in the order they were attached.
  EXPECT_EQ(calls, "cab");

  calls.clear();
  c.BeginUpdate();
  c.SetValue(2);
  c.EndUpdate(false);
  EXPECT_EQ(calls, "");
  // No BeginUpdate is open any more at this point, and the call with true still notifies.
  c.EndUpdate(true);
  EXPECT_EQ(calls, "cab");

  calls.clear();
  // Changes made while the component is loading are silent, and the end of loading does not report
  // them afterwards either.
  LoadComponent(&c, [&] { c.SetValue(3); });
  EXPECT_EQ(calls, "");
  c.SetValue(4);
  EXPECT_EQ(calls, "cab");
}

TEST(VcController, LinksAndControllerDetachBothWays) {
  std::string calls;
  auto link = std::make_unique<TVcChangeLink>();
  TVcChangeLink stays;
  link->OnChange = [&](TObject*) { calls += "l"; };
  stays.OnChange = [&](TObject*) { calls += "s"; };
  {
    TCountedController c(nullptr);
    c.AttachLink(link.get());
    c.AttachLink(&stays);
    // The destructor of the link takes it out of the controller's list, so the change below
    // reaches only the link that stays.
    link.reset();  // a link going first leaves its controller
    EXPECT_EQ(c.LinkCount(), 1);
    c.SetValue(1);
    EXPECT_EQ(calls, "s");
    TVcChangeLink stranger;
    c.DetachLink(&stranger);  // not attached: ignored
    EXPECT_EQ(c.LinkCount(), 1);
  }
  EXPECT_EQ(stays.Sender(), nullptr);  // the controller went first
}

TEST(VcController, LinkAttachedTwiceIsCalledTwiceAndNeedsTwoDetaches) {
  TCountedController c(nullptr);
  int calls = 0;
  auto link = std::make_unique<TVcChangeLink>();
  link->OnChange = [&](TObject*) { ++calls; };
  c.AttachLink(link.get());
  c.AttachLink(link.get());
  c.SetValue(1);
  EXPECT_EQ(calls, 2);
  c.DetachLink(link.get());
  // Each step sets a new value, because setting the same one again would notify nobody and prove
  // nothing.
  c.SetValue(2);
  EXPECT_EQ(calls, 3);
  // Still attached once: destroying it must take it out of the list, or
  // the next change would call a freed link.
  EXPECT_EQ(link->Sender(), &c);
  link.reset();
  EXPECT_EQ(c.LinkCount(), 0);
  c.SetValue(3);
  EXPECT_EQ(calls, 3);
}

TEST(VcController, HandlerMayDetachAndFreeALinkDuringNotification) {
  TCountedController c(nullptr);
  auto second = std::make_unique<TVcChangeLink>();
  TVcChangeLink first;
  int secondCalls = 0;
  second->OnChange = [&](TObject*) { ++secondCalls; };
  // The handler of the first link frees the second while the controller is still going through its
  // links. The controller must notice that the link has gone and must not call it.
  first.OnChange = [&](TObject*) { second.reset(); };
  c.AttachLink(&first);
  c.AttachLink(second.get());
  c.SetValue(1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(c.LinkCount(), 1);
}

}  // namespace
