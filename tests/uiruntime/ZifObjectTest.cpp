// Objects: member hashes, arrays, the built-ins and their counts, reserved names, child lookup, class
// registration and the interpreter's value stack.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>

#include "tests/support/DiagCapture.h"
#include "uiruntime/TArrayInternal.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "uiruntime/ZifCIH.h"

namespace {

using ZifObjects = ZifRuntimeTest;

ZifObject* NewObject() { return ZifObject::create(); }

TEST_F(ZifObjects, AHundredMembersStayInSixteenBucketsAndAllReachable) {
    Held o(NewObject());
    ZifNativeHash& h = static_cast<ZifObject*>(o.get())->members;
    char name[8];
    for (int i = 0; i < 100; ++i) {
        std::snprintf(name, sizeof name, "m%d", i);
        h.set(name, ZifInteger::create(i));
    }
    EXPECT_EQ(h.count, 100);
    EXPECT_EQ(h.bucketCount(), 16u);
    EXPECT_EQ(h.buckets.get(), h.inlineBuckets);
    int chained = 0;
    for (uint32_t b = 0; b < 16; ++b)
        for (ZifHashEntry* e = h.buckets.get()[b]; e != nullptr; e = e->next) ++chained;
    EXPECT_EQ(chained, 100);
    for (int i = 0; i < 100; ++i) {
        std::snprintf(name, sizeof name, "M%d", i);
        ZifValue* v = h.lookup(name);
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->toInteger(), i);
    }
    EXPECT_EQ(h.lookup("m100"), nullptr);
}

TEST_F(ZifObjects, AStoreUnderAnotherCaseReplacesTheValueAndKeepsTheKey) {
    Held o(NewObject());
    ZifNativeHash& h = static_cast<ZifObject*>(o.get())->members;
    h.set("Score", ZifInteger::create(1));
    ASSERT_NE(h.lookup("score"), nullptr);
    EXPECT_EQ(h.lookup("score")->toInteger(), 1);
    Held two(ZifInteger::create(2));
    h.set("score", two);
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(h.lookup("SCORE"), two.get());
    EXPECT_EQ(two->getRefCount(), 2u);  // the test and the hash
    const ZifHashEntry* e = nullptr;
    for (uint32_t b = 0; b < 16 && e == nullptr; ++b) e = h.buckets.get()[b];
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->key->c_str(), "Score");

    // A key value finds the member by the very same key or by its text.
    Held key(ZifString::create("sCoRe"));
    EXPECT_EQ(h.lookup(static_cast<ZifString*>(key.get())), two.get());

    h.set("score", nullptr);  // a null store removes the member
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.lookup("Score"), nullptr);
    EXPECT_EQ(two->getRefCount(), 1u);
    h.unset("absent");
    EXPECT_EQ(h.count, 0);
}

TEST_F(ZifObjects, SharedValuesHaveTheirCounts) {
    EXPECT_EQ(gpGlobalMathObject->getRefCount(), kZifSharedRefCount);
    EXPECT_EQ(gpGlobalGlobalObject->getRefCount(), kZifSharedRefCount);
    EXPECT_EQ(gpExternValue->getRefCount(), kZifSharedRefCount);
    for (ZifNativeFunction* f : {gpCBsetInterval, gpCBclearInterval, gpCBisNaN, gpCBunescape, gpCBescape}) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getRefCount(), kZifSharedRefCount);
        // With no arguments each answers a value of its own (a made one is freed by its first release).
        ZifValue* r = f->fn()(nullptr, 0);
        ASSERT_NE(r, nullptr);
        ZifHold(r);
        ZifRelease(r);
    }
    EXPECT_EQ(gpObjRegistrationFunc->getRefCount(), 1u);
    const char* names[4] = {"MovieClip", "_type", "Object", "Array"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(gGlobalZifStrings[i]->c_str(), names[i]);
        EXPECT_EQ(gGlobalZifStrings[i]->getRefCount(), 1u);
    }
    EXPECT_EQ(gpGlobalGlobalObject->members.count, 3);
    for (const char* name : {"Object", "Array", "MovieClip"}) {
        ZifValue* f = gpGlobalGlobalObject->members.lookup(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->getRefCount(), 1u);
        EXPECT_EQ(static_cast<ZifNativeFunction*>(f)->fn()(nullptr, 0), gpUndefinedValue);
    }
    EXPECT_EQ(gpObjRegistrationHash, nullptr);
    ASSERT_NE(gpRenderingContext, nullptr);
    EXPECT_EQ(gpRenderingContext->cxform.mulR, 1.0f);
    EXPECT_EQ(gpRenderingContext->matrixCount, 0);
    for (ZifValue* r : gZifActionInterpreter.registers) EXPECT_EQ(r, nullptr);
}

TEST_F(ZifObjects, ArraysGrowToPowersOfTwoOfAtLeastEight) {
    Held a(ZifArray::create());
    auto* arr = static_cast<ZifArray*>(a.get());
    EXPECT_EQ(arr->capacity, 0u);
    ASSERT_TRUE(arr->set(10, ZifInteger::create(10)));
    EXPECT_EQ(arr->capacity, 16u);
    EXPECT_EQ(arr->length, 11u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(arr->get(i), gpUndefinedValue) << i;
    EXPECT_EQ(arr->get(10)->toInteger(), 10);
    EXPECT_EQ(arr->get(11), gpUndefinedValue);
    EXPECT_EQ(arr->get(-1), gpUndefinedValue);
    EXPECT_FALSE(arr->set(-1, ZifInteger::create(0)));
    EXPECT_EQ(arr->length, 11u);

    Held b(ZifArray::create());
    auto* small = static_cast<ZifArray*>(b.get());
    ASSERT_TRUE(small->set(0, ZifInteger::create(0)));
    EXPECT_EQ(small->capacity, 8u);
    ASSERT_TRUE(small->set(7, ZifInteger::create(7)));
    EXPECT_EQ(small->capacity, 8u);
    ASSERT_TRUE(small->set(8, ZifInteger::create(8)));
    EXPECT_EQ(small->capacity, 16u);
    EXPECT_EQ(small->get(7)->toInteger(), 7);  // elements kept across the move

    // Replacing an element releases the old one.
    Held old(ZifInteger::create(1));
    small->set(3, old);
    EXPECT_EQ(old->getRefCount(), 2u);
    small->set(3, gpUndefinedValue);
    EXPECT_EQ(old->getRefCount(), 1u);
}

TEST_F(ZifObjects, AnArrayStoreThatCannotBeReservedIsRefused) {
    Held a(ZifArray::create());
    auto* arr = static_cast<ZifArray*>(a.get());
    ASSERT_TRUE(arr->set(2, ZifInteger::create(2)));
    DiagCapture diag;
    Held v(ZifInteger::create(9));
    for (int32_t index : {1000000000, INT32_MAX, 600000}) {  // 4 GB, 8 GB and 4 MB of slots
        EXPECT_FALSE(arr->set(index, v)) << index;
        EXPECT_EQ(arr->length, 3u);
        EXPECT_EQ(arr->capacity, 8u);
    }
    EXPECT_EQ(v->getRefCount(), 1u);
    EXPECT_TRUE(diag.contains("ZifArray"));
    EXPECT_EQ(arr->get(2)->toInteger(), 2);
}

TEST_F(ZifObjects, ReservedNamesMatchExactly) {
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"_target", 1}, {"this", 2},      {"_root", 3},     {"Key", 4},       {"Math", 5},
        {"_level0", 6}, {"_level9", 15},  {"..", 16},       {"_parent", 16},  {"extern", 17},
        {"super", 18},  {"_global", 19},  {"Mouse", 20},    {"_level10", 21}, {"_level24", 35},
        {"_ROOT", 0},   {"math", 0},      {"_level25", 0},  {"_level", 0},    {".", 0},
        {"_level010", 0}, {"thisx", 0},   {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectIndex::in_word_set(c.name, static_cast<uint32_t>(std::strlen(c.name))), c.code) << c.name;
    // Only the given length counts.
    EXPECT_EQ(ObjectIndex::in_word_set("thisone", 4), 2);
}

TEST_F(ZifObjects, FindChildResolvesReservedNamesMembersAndTheGlobalObject) {
    Held o(NewObject());
    auto* obj = static_cast<ZifObject*>(o.get());
    Held root(ZifInteger::create(1));
    obj->members.set("_ROOT", root);
    Held shared(ZifInteger::create(2));
    gpGlobalGlobalObject->members.set("sharedThing", shared);
    Held mine(ZifInteger::create(3));
    obj->members.set("Math", mine);  // a member can never hide a reserved name

    EXPECT_EQ(o->findChild("_ROOT", nullptr), root.get());  // not the reserved _root
    EXPECT_EQ(o->findChild("_root", nullptr), nullptr);     // not an instance
    EXPECT_EQ(o->findChild("SHAREDTHING", nullptr), shared.get());
    EXPECT_EQ(o->findChild("Math", nullptr), gpGlobalMathObject);
    EXPECT_EQ(o->findChild("extern", nullptr), gpExternValue);
    EXPECT_EQ(o->findChild("_global", nullptr), gpGlobalGlobalObject);
    EXPECT_EQ(o->findChild("super", nullptr), gpUndefinedValue);
    EXPECT_EQ(o->findChild("_parent", nullptr), nullptr);
    EXPECT_EQ(o->findChild("Key", nullptr), nullptr);
    EXPECT_EQ(o->findChild("this", nullptr), nullptr);  // empty this-stack
    // A level name makes a level placeholder at its depth of the root list, found again after.
    ZifValue* level3 = o->findChild("_level3", nullptr);
    ASSERT_NE(level3, nullptr);
    EXPECT_EQ(level3->getVtblIndex(), kZifTypeLevel);
    EXPECT_EQ(level3->c_cih()->depth, 3);
    EXPECT_EQ(o->findChild("_level3", nullptr), level3);
    EXPECT_EQ(o->findChild("nothing", nullptr), nullptr);
    EXPECT_EQ(o->findChild("Object", nullptr), gpGlobalGlobalObject->members.lookup("Object"));

    // The with-object is searched instead of the value.
    Held other(NewObject());
    Held found(ZifInteger::create(4));
    static_cast<ZifObject*>(other.get())->members.set("inner", found);
    EXPECT_EQ(o->findChild("inner", other), found.get());
    EXPECT_EQ(o->findChild("_ROOT", other), nullptr);
    EXPECT_EQ(gpUndefinedValue->findChild("sharedThing", nullptr), nullptr);

    gZifActionInterpreter.thisStack.push(o);
    EXPECT_EQ(gpUndefinedValue->findChild("this", nullptr), o.get());
    gZifActionInterpreter.thisStack.pop();
    gpGlobalGlobalObject->members.unset("sharedThing");
}

TEST_F(ZifObjects, RegisterClassStoresAndRemovesNamesAndRefusesBadCalls) {
    Held name(ZifString::create("Button"));
    Held cls(NewObject());
    auto call = [](int argc) {
        Held result(_gObjRegistrationFunc(nullptr, argc));
        EXPECT_EQ(result->getVtblIndex(), static_cast<uint32_t>(kZifTypeBoolean));
        return result->toInteger() != 0;
    };
    PushArgs({cls, name});
    EXPECT_FALSE(call(1));
    EXPECT_EQ(gpObjRegistrationHash, nullptr);
    EXPECT_TRUE(call(2));
    ASSERT_NE(gpObjRegistrationHash, nullptr);
    EXPECT_EQ(gpObjRegistrationHash->hash.lookup("button"), cls.get());
    gZifActionInterpreter.stack.clear();

    PushArgs({cls, gpUndefinedValue});  // the name undefined
    EXPECT_FALSE(call(2));
    gZifActionInterpreter.stack.clear();
    Held number(ZifInteger::create(5));
    PushArgs({cls, number});
    EXPECT_FALSE(call(2));
    gZifActionInterpreter.stack.clear();

    PushArgs({gpUndefinedValue, name});  // a class of type 3 removes the name
    EXPECT_TRUE(call(2));
    EXPECT_EQ(gpObjRegistrationHash->hash.lookup("Button"), nullptr);
    EXPECT_EQ(cls->getRefCount(), 1u);
    gZifActionInterpreter.stack.clear();
}

TEST_F(ZifObjects, TheValueStackDropsWhatDoesNotFitAndIgnoresPopsWhenEmpty) {
    auto& stack = gZifActionInterpreter.stack;
    ASSERT_EQ(stack.count, 0);
    stack.pop();
    EXPECT_EQ(stack.count, 0);
    EXPECT_EQ(stack.peek(0), gpUndefinedValue);
    EXPECT_EQ(stack.peek(5), gpUndefinedValue);

    Held kept(ZifInteger::create(1));
    for (int i = 0; i < 384; ++i) stack.push(kept);
    EXPECT_EQ(stack.count, 384);
    EXPECT_EQ(kept->getRefCount(), 385u);
    DiagCapture diag;
    stack.push(kept);  // dropped, the count unchanged
    EXPECT_EQ(stack.count, 384);
    EXPECT_EQ(kept->getRefCount(), 385u);
    stack.push(ZifInteger::create(2));  // a new value is freed (the sanitizer sees a leak otherwise)
    EXPECT_EQ(stack.count, 384);
    EXPECT_TRUE(diag.contains("full"));
    EXPECT_EQ(stack.peek(383), kept.get());
    EXPECT_EQ(stack.peek(384), gpUndefinedValue);
    stack.clear();
    EXPECT_EQ(kept->getRefCount(), 1u);
}

TEST_F(ZifObjects, ScriptFunctionsHoldTheirOwnerAndReleaseTheirScope) {
    Held owner(NewObject());
    ZifObject* scope = ZifObject::create(kZifTypeFrameStack);
    ZifHold(scope);  // the creator's count, adopted by the function
    static int record = 0;  // stands for a define-function record of a movie (below 4 GiB)
    ZifScriptFunction* f = ZifScriptFunction::create(&record, scope, nullptr, owner);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(owner->getRefCount(), 2u);
    EXPECT_EQ(Held(f)->getVtblIndex(), static_cast<uint32_t>(kZifTypeScriptFunction));  // held and released
    EXPECT_EQ(owner->getRefCount(), 1u);
}

TEST_F(ZifObjects, DestroyingAnObjectReleasesItsMembers) {
    Held member(ZifInteger::create(1));
    ZifObject* o = NewObject();
    ZifHold(o);
    o->members.set("a", member);
    Held nested(ZifArray::create());
    static_cast<ZifArray*>(nested.get())->set(0, member);
    o->members.set("b", nested);
    EXPECT_EQ(member->getRefCount(), 3u);
    ZifRelease(o);
    EXPECT_EQ(member->getRefCount(), 2u);
    EXPECT_EQ(nested->getRefCount(), 1u);
}

}  // namespace

namespace {

TEST_F(ZifObjects, TheGrowableArrayGrowsByFiveOrToTheNeededCount) {
    TArrayInternal<int32_t> a;
    a.init();
    const struct {
        int32_t reserve;
        int32_t capacity;
    } steps[] = {{1, 1}, {2, 6}, {6, 6}, {7, 11}, {20, 20}, {21, 25}};
    for (const auto& s : steps) {
        ASSERT_TRUE(a.reserve(s.reserve));
        EXPECT_EQ(a.capacity, s.capacity) << s.reserve;
    }
    for (int32_t i = 0; i < 25; ++i) ASSERT_TRUE(a.push_back(i));
    ASSERT_TRUE(a.push_back(25));  // elements move with the growth
    EXPECT_EQ(a.capacity, 30);
    for (int32_t i = 0; i < 26; ++i) EXPECT_EQ(a[i], i);
    a.removeSwap(0);
    EXPECT_EQ(a[0], 25);
    EXPECT_EQ(a.count, 25);
    DiagCapture diag;
    EXPECT_FALSE(a.reserve(0x7FFFFFFF));  // refused, nothing changed
    EXPECT_EQ(a.capacity, 30);
    a.release();
    EXPECT_EQ(a.capacity, 0);
}

}  // namespace
