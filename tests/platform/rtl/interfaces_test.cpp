/*
 * Checks reference-counted interface objects: counting through Ref, object identity, queries by
 * identifier or type, and a contained object that shares its controller's lifetime. The interfaces
 * and classes declared first are fixtures for the tests below them. TSquare and TResultSet add to
 * one shared counter when destroyed, and the lifetime tests read it to see when the last reference
 * is gone.
 */
#include "platform/rtl/interfaces.h"

#include <gtest/gtest.h>

namespace {

class IShape : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{EF46E5F7-00CF-4DDA-BED0-057D6686AEE0}")
  virtual int Corners() = 0;
};
MX_REGISTER_INTERFACE(IShape);

class INamed : public virtual IShape {
 public:
  MX_INTERFACE_ID("{04112081-F07B-4BBF-A757-817816EB67C1}")
  virtual std::string Title() = 0;
};
MX_REGISTER_INTERFACE(INamed);

class IMetadata : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{51417c87-f992-4cad-bc53-cf3925dd6e4c}")
  virtual int ColumnCount() = 0;
};
MX_REGISTER_INTERFACE(IMetadata);

// Not registered: found only by the typed queries.
class IUnregistered : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{D964DDD0-2308-4D9B-BD36-5810632512F7}")
};

// Shared by the whole file, and raised by tests that never read it, so a test that checks it must
// set it to 0 first.
int destroyed = 0;

class TSquare : public TInterfacedObject, public INamed {
 public:
  int Corners() override { return 4; }
  std::string Title() override { return "square"; }
  ~TSquare() override { ++destroyed; }
};

class TResultSet;

// Metadata that counts on its result set.
class TMetadata : public TContainedObject, public IMetadata {
 public:
  explicit TMetadata(IInterface* controller) : TContainedObject(controller) {}
  int ColumnCount() override { return 3; }
};

class TResultSet : public TInterfacedObject, public IShape {
 public:
  TResultSet() : metadata_(new TMetadata(static_cast<IShape*>(this))) {}
  // Only the result set is counted here. TMetadata adds nothing, so freeing the pair raises the
  // counter by 1.
  ~TResultSet() override {
    delete metadata_;
    ++destroyed;
  }
  int Corners() override { return 0; }
  // The returned Ref counts on the result set, not on the metadata object.
  Ref<IMetadata> Metadata() { return metadata_; }

 private:
  // Owned, and freed by the destructor. It is a plain pointer because a Ref here would count on
  // the result set itself, which could then never reach zero.
  TMetadata* metadata_;
};

TEST(GuidTest, ParsesAndFormatsTheTextForm) {
  constexpr TGUID g = TGUID::Parse("{ef46e5f7-00cf-4dda-bed0-057d6686aee0}");
  EXPECT_EQ(g.D1, 0xEF46E5F7u);
  EXPECT_EQ(g.D2, 0x00CF);
  EXPECT_EQ(g.D4[7], 0xE0);
  EXPECT_EQ(g.ToString(), "{EF46E5F7-00CF-4DDA-BED0-057D6686AEE0}");
  EXPECT_EQ(g, IShape::IID);
  EXPECT_EQ(StringToGUID(GUIDToString(IMetadata::IID)), IMetadata::IID);
  // In order: empty text, a last group one digit short, a G that is no hex digit, and a missing
  // pair of braces.
  for (const char* bad :
       {"", "{EF46E5F7-00CF-4DDA-BED0-057D6686AEE}", "{EF46E5F7-00CF-4DDA-BED0-057D6686AEEG}",
        "EF46E5F7-00CF-4DDA-BED0-057D6686AEE0"}) {
    EXPECT_THROW(StringToGUID(bad), EConvertError) << bad;
  }
}

TEST(InterfaceTest, CountStartsAtZeroAndLastReleaseFrees) {
  destroyed = 0;
  auto* square = new TSquare;
  EXPECT_EQ(square->RefCount(), 0);
  {
    Ref<INamed> named(square);
    EXPECT_EQ(square->RefCount(), 1);
    Ref<IShape> shape = named;  // conversion to a base interface
    Ref<IInterface> any = shape;
    EXPECT_EQ(square->RefCount(), 3);
    // A move hands the reference over, so the count stays at 3 and the source is left empty.
    Ref<IShape> moved = std::move(shape);
    EXPECT_EQ(square->RefCount(), 3);
    EXPECT_FALSE(shape);
    EXPECT_EQ(moved->Corners(), 4);
  }
  // The block's end released named, any and moved, taking the count from 3 to 0.
  EXPECT_EQ(destroyed, 1);
}

TEST(InterfaceTest, IdentityDoesNotDependOnTheInterfaceUsed) {
  Ref<INamed> named(new TSquare);
  Ref<IShape> shape = named;
  Ref<IInterface> any = RefCast<IInterface>(named);
  EXPECT_TRUE(named == shape);
  EXPECT_TRUE(any == named);
  EXPECT_EQ(Identity(named.Get()), Identity(any.Get()));
  // The interface pointers themselves differ from the object's address.
  EXPECT_NE(static_cast<const void*>(named.Get()), Identity(named.Get()));
  // A second square with the same contents still compares unequal, because the comparison is by
  // object.
  Ref<INamed> other(new TSquare);
  EXPECT_FALSE(other == named);
  EXPECT_TRUE(Ref<IShape>() == nullptr);
}

TEST(InterfaceTest, QueriesByIdentifierAndByType) {
  Ref<IShape> shape(new TSquare);
  void* p = nullptr;
  ASSERT_EQ(shape->QueryInterface(INamed::IID, &p), S_OK);
  // A successful query hands out a reference already counted. Adopt takes it over without adding
  // another, which would keep the object alive for good.
  Ref<INamed> named = Ref<INamed>::Adopt(static_cast<INamed*>(p));
  EXPECT_EQ(named->Title(), "square");
  EXPECT_EQ(shape->QueryInterface(IMetadata::IID, &p), E_NOINTERFACE);
  // p still held the pointer from the first query, so this shows that a failed query clears it.
  EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(Supports(shape, IInterface::IID));
  EXPECT_TRUE(Supports(shape.Get(), INamed::IID));
  EXPECT_FALSE(Supports(shape, IMetadata::IID));
  EXPECT_FALSE(Supports(shape, IUnregistered::IID));  // not registered
  EXPECT_TRUE(Supports<INamed>(shape));
  EXPECT_FALSE(Supports<IMetadata>(shape));
  Ref<INamed> found;
  EXPECT_TRUE(Supports(shape, found));
  EXPECT_TRUE(found == shape);
  // Any object, through its class.
  auto* square = dynamic_cast<TObject*>(shape.Get());
  EXPECT_TRUE(Supports(square, INamed::IID));
  TObject plain;
  EXPECT_FALSE(Supports(&plain, IShape::IID));
}

TEST(InterfaceTest, ContainedObjectKeepsItsControllerAlive) {
  destroyed = 0;
  Ref<IMetadata> metadata;
  {
    Ref<IShape> results(new TResultSet);
    metadata = dynamic_cast<TResultSet*>(results.Get())->Metadata();
    // One reference is held by results and one by metadata, both counted on the result set.
    EXPECT_EQ(dynamic_cast<TResultSet*>(results.Get())->RefCount(), 2);
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(metadata->ColumnCount(), 3);
  // The contained object answers queries itself.
  void* p = nullptr;
  ASSERT_EQ(metadata->QueryInterface(IMetadata::IID, &p), S_OK);
  Ref<IMetadata> again = Ref<IMetadata>::Adopt(static_cast<IMetadata*>(p));
  EXPECT_EQ(metadata->QueryInterface(IShape::IID, &p), E_NOINTERFACE);
  // Must go before the check below, since this reference also keeps the result set alive.
  again = nullptr;
  metadata = nullptr;  // the last reference frees the result set and its metadata
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
