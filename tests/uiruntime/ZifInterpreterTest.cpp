// The action interpreter run on compiled movies: arithmetic, comparisons and both equality rules,
// function calls and scopes, registers, host commands, and the limits a script can reach.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DiagCapture.h"
#include "tests/uiruntime/ZifScriptFixture.h"

namespace {

// Runs small action scripts through the interpreter and reads their results back. Script compiles
// the text into a movie and plays it; the scripts store what they compute in variables, which the
// tests read by name with Text, Type and Get. Other effects are seen in the traces and commands
// the fixture collects, in captured diagnostics and in the interpreter's own stacks, which must be
// empty once a script has ended.
class ZifInterpreter : public ZifScriptTest {};

// One row is an operator with two operands in script syntax, and the type and text its result must
// have.
struct OpCase {
    const char* below;  // S, pushed first
    const char* top;    // T
    const char* op;
    uint32_t type;      // 0: undefined
    const char* text;
};

// add2 joins when an operand is a string, so "10" and 1 give 101, and integer addition wraps past
// 2147483647. less2 ignores case, since by character code abc would come after ABD, but equals2
// does not. Between a number and a string equals2 allows a small difference, so 1 equals "1.0004";
// between two floats it is exact, and there strictequals is the one that accepts 1.0001 for 1.0.
TEST_F(ZifInterpreter, OperatorsFollowTheirConversionAndEqualityRules) {
    const OpCase cases[] = {
        {"\"10\"", "1", "add2", kZifTypeString, "101"},
        {"2", "true", "add2", kZifTypeInteger, "3"},
        {"2.5", "true", "add2", kZifTypeFloat, "3.5"},
        {"2147483647", "1", "add2", kZifTypeInteger, "-2147483648"},
        {"\"abc\"", "\"ABD\"", "less2", kZifTypeBoolean, "true"},
        {"\"abd\"", "\"ABC\"", "greater", kZifTypeBoolean, "true"},
        {"2", "2.5", "less2", kZifTypeBoolean, "true"},
        {"\"abc\"", "\"ABC\"", "equals2", kZifTypeBoolean, "false"},
        {"1", "\"1.0004\"", "equals2", kZifTypeBoolean, "true"},
        {"1", "\"1\"", "equals2", kZifTypeBoolean, "true"},
        {"1", "\"1.5\"", "equals2", kZifTypeBoolean, "false"},
        {"\"true\"", "true", "equals2", kZifTypeBoolean, "false"},
        {"1.0001", "1.0", "equals2", kZifTypeBoolean, "false"},
        {"1.0001", "1.0", "strictequals", kZifTypeBoolean, "true"},
        {"1", "\"1\"", "strictequals", kZifTypeBoolean, "false"},
        {"undefined", "undefined", "equals2", kZifTypeBoolean, "true"},
        {"\"_level0\"", "undefined", "equals2", kZifTypeBoolean, "false"},
        {"7", "0", "divide", 0, ""},
        {"7", "0", "modulo", 0, ""},
        {"7", "2", "divide", kZifTypeFloat, "3.5"},
        {"7.5", "2", "modulo", kZifTypeFloat, "1.5"},
        {"7", "2", "subtract", kZifTypeFloat, "5"},
        {"\"a\"", "\"b\"", "stringadd", kZifTypeString, "ab"},
    };
    std::string actions;
    // Row 0 becomes push "v0" "10" "1", add2, setvariable. The name goes on the stack first, so
    // the operator takes the two values above it and leaves its result where setvariable expects
    // it.
    for (size_t i = 0; i < std::size(cases); ++i)
        actions += std::string("push \"v") + std::to_string(i) + "\" " + cases[i].below + " " + cases[i].top + "\n" + cases[i].op +
                   "\nsetvariable\n";
    ASSERT_NE(Script(actions), nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = std::string("v") + std::to_string(i);
        SCOPED_TRACE(std::string(cases[i].below) + " " + cases[i].op + " " + cases[i].top);
        EXPECT_EQ(Type(name.c_str()), cases[i].type);
        EXPECT_EQ(Text(name.c_str()), cases[i].text);
    }
}

// Two new objects are unequal though both are empty, and one object equals itself. What _level5
// reads as equals undefined, unlike the string "_level0" in the operator table.
TEST_F(ZifInterpreter, ObjectsCompareByIdentityAndALevelEqualsUndefined) {
    ASSERT_NE(Script(R"(
        push "a" 0 "Object"
        newobject
        setvariable
        push "b" 0 "Object"
        newobject
        setvariable
        push "same" "a"
        getvariable
        push "b"
        getvariable
        equals2
        setvariable
        push "self" "a"
        getvariable
        push "a"
        getvariable
        equals2
        setvariable
        push "level" "_level5"
        getvariable
        push undefined
        equals2
        setvariable
    )"), nullptr);
    EXPECT_EQ(Text("same"), "false");
    EXPECT_EQ(Text("self"), "true");
    EXPECT_EQ(Text("level"), "true");
}

// A call takes its arguments, their count and the function from the stack and leaves one result,
// which has to be stored or popped. counter returns an unnamed function that is kept in register 0
// and called twice; n lives in the scope of the finished counter call, so the second call gives 2.
TEST_F(ZifInterpreter, FunctionsBindParametersReturnAndCaptureTheirScope) {
    ASSERT_NE(Script(R"(
        function add a b
          push "a"
          getvariable
          push "b"
          getvariable
          add2
          return
        end
        function noreturn
          push 1
          pop
        end
        function counter
          push "n" 0
          definelocal
          function - 
            push "n" "n"
            getvariable
            increment
            setvariable
            push "n"
            getvariable
            return
          end
          return
        end
        function outside
          push "onInstance"
          getvariable
          return
        end
        push "onInstance" "instance value"
        setvariable
        push "sum" 5 7 2 "add"
        callfunction
        setvariable
        push "missing" 7 1 "add"
        callfunction
        setvariable
        push "none" 0 "noreturn"
        callfunction
        setvariable
        push 0 "counter"
        callfunction
        storeregister 0
        pop
        push 0 r0
        callfunction
        pop
        push "second" 0 r0
        callfunction
        setvariable
        push "seen" 0 "outside"
        callfunction
        setvariable
    )"), nullptr);
    EXPECT_EQ(Text("sum"), "12");
    EXPECT_EQ(Text("missing"), "7") << "a missing argument binds undefined, which adds as 0";
    EXPECT_EQ(Type("none"), 0u);
    EXPECT_EQ(Text("second"), "2") << "the nested function kept the enclosing call's scope";
    EXPECT_EQ(Text("seen"), "instance value");
    EXPECT_EQ(Type("n"), 0u) << "a local does not leak onto the instance";
    EXPECT_EQ(gZifActionInterpreter.stack.count, 0);
    EXPECT_EQ(gZifActionInterpreter.frameStacks.count, 0);
    EXPECT_EQ(gZifActionInterpreter.thisStack.count, 0);
}

// storeregister leaves the value on the stack, hence the pop after it. The loop goes back while i
// is below 5 and so ends at 5. The last if gets false and falls through, so yes is overwritten
// with no.
TEST_F(ZifInterpreter, StoreRegisterLeavesTheValueAndBranchesFollowIf) {
    ASSERT_NE(Script(R"(
        push 41
        storeregister 2
        pop
        push "r" r2
        increment
        setvariable
        push "i" 0
        setvariable
      loop:
        push "i" "i"
        getvariable
        increment
        setvariable
        push "i"
        getvariable
        push 5
        less2
        if loop
        push "t" "yes"
        setvariable
        push false
        if skip
        push "t" "no"
        setvariable
      skip:
    )"), nullptr);
    EXPECT_EQ(Text("r"), "42");
    EXPECT_EQ(Text("i"), "5");
    EXPECT_EQ(Text("t"), "no");
    EXPECT_EQ(gZifActionInterpreter.stack.count, 0);
}

// The part after the prefix becomes the command and the second text its argument. geturl carries
// both itself, while geturl2 takes them from the stack.
TEST_F(ZifInterpreter, TraceAndFSCommandReachTheHostOtherUrlsDoNothing) {
    ASSERT_NE(Script(R"(
        push "a b"
        trace
        geturl "FSCommand:menu_go" "now"
        geturl "http://example.invalid/" "x"
        push "FSCommand:second" "t2"
        geturl2
    )"), nullptr);
    EXPECT_EQ(traces, std::vector<std::string>{"a b"});
    EXPECT_EQ(commands, (std::vector<std::string>{"menu_go|now", "second|t2"}));
}

// The array holds x as its one element and gets a member function named pop, which returns this[0]
// and removes nothing. Calling it by that name must not release the element.
TEST_F(ZifInterpreter, APopMethodOfAnArrayLeavesTheElementCountsAlone) {
    ASSERT_NE(Script(R"(
        push "x" 0 "Object"
        newobject
        setvariable
        push "x"
        getvariable
        push 1
        initarray
        storeregister 1
        pop
        push r1 "pop"
        function - 
          push "this"
          getvariable
          push 0
          getmember
          return
        end
        setmember
        push "got" 0 r1 "pop"
        callmethod
        setvariable
    )"), nullptr);
    EXPECT_EQ(Get("got"), Get("x"));
    // After the update the registers are cleared and the array freed: the object is held by the
    // variables x and got, and by nothing else.
    EXPECT_EQ(Get("x")->getRefCount(), 2u);
}

// initarray makes the last value pushed element 0, so 30 20 10 becomes 10,20,30. Writing "2x"
// replaces the 30 with 99, and writing "-1" adds no element. LENGTH and K show that member names
// are found in any case.
TEST_F(ZifInterpreter, ArraysAndObjectsFromInitOpcodesAndMembers) {
    ASSERT_NE(Script(R"(
        push "a" 30 20 10 3
        initarray
        setvariable
        push "len" "a"
        getvariable
        push "LENGTH"
        getmember
        setvariable
        push "a"
        getvariable
        push "2x" 99
        setmember
        push "a"
        getvariable
        push "-1" 5
        setmember
        push "e2" "a"
        getvariable
        push 2
        getmember
        setvariable
        push "m2x" "a"
        getvariable
        push "2x"
        getmember
        setvariable
        push "o" "k" 7 1
        initobject
        setvariable
        push "k" "o"
        getvariable
        push "K"
        getmember
        setvariable
    )"), nullptr);
    EXPECT_EQ(Text("a"), "10,20,99");
    EXPECT_EQ(Text("len"), "3");
    EXPECT_EQ(Text("e2"), "99") << "assigning 2x stores element 2";
    EXPECT_EQ(Type("m2x"), 0u) << "reading 2x consults the member table";
    EXPECT_EQ(Text("k"), "7");
}

// deep calls itself until a further scope is refused. The next calls claim 1000 values where the
// stack holds far fewer, then use high property indexes and a pool entry with no pool set. many
// and big are not read back; they count through the stack checks at the end.
TEST_F(ZifInterpreter, ScriptLimitsAreRefusedNotOverrun) {
    DiagCapture diag;
    ASSERT_NE(Script(R"(
        function deep
          push 0 "deep"
          callfunction
          return
        end
        push "d" 0 "deep"
        callfunction
        setvariable
        push "many" 1 1000 "f"
        callfunction
        setvariable
        push "big" 1000
        initarray
        setvariable
        push "p" "" 30
        getproperty
        setvariable
        push "" 40 5
        setproperty
        push "l" pool:7
        setvariable
        push 1 2 3
        op 0x81 0x17171717
        op 0x9F 0x17171717
    )"), nullptr);
    EXPECT_EQ(Type("d"), 0u) << "a call 98 scopes deep is answered undefined";
    EXPECT_EQ(Type("p"), 0u);
    EXPECT_EQ(Type("l"), 0u);
    EXPECT_EQ(gZifActionInterpreter.stack.count, 0) << "what the stream left was released";
    EXPECT_EQ(gZifActionInterpreter.frameStacks.count, 0);
    EXPECT_TRUE(diag.contains("98 scopes"));
    EXPECT_TRUE(diag.contains("property index 40"));
    EXPECT_TRUE(diag.contains("constant pool"));
    EXPECT_TRUE(diag.contains("left 3 values"))
        << "0x81 and 0x9F skipped their words; run as code they would have popped";
}

// f sets a pool of its own, in which entry 0 is inner, and after the call entry 0 is first again.
// The setvariable before the call takes both name and value from the pool, storing first under the
// name second.
TEST_F(ZifInterpreter, AConstantPoolServesLookupsAndIsRestoredAroundCalls) {
    ASSERT_NE(Script(R"(
        constantpool "first" "second"
        function f
          constantpool "inner"
          push "in" pool:0
          setvariable
          return
        end
        push pool:1 pool:0
        setvariable
        push 0 "f"
        callfunction
        pop
        push "after" pool:0
        setvariable
    )"), nullptr);
    EXPECT_EQ(Text("second"), "first");
    EXPECT_EQ(Text("in"), "inner");
    EXPECT_EQ(Text("after"), "first");
}

// The text closes its action block with end and opens another with actions, so one movie holds two
// streams. The second asks for entry 0 without setting a pool and gets undefined.
TEST_F(ZifInterpreter, EachTopLevelStreamStartsWithoutAConstantPool) {
    DiagCapture diag;
    ASSERT_NE(Script(R"(
        constantpool "first"
        push "one" pool:0
        setvariable
      end
      actions
        push "two" pool:0
        setvariable
    )"), nullptr);
    EXPECT_EQ(Text("one"), "first");
    EXPECT_EQ(Type("two"), 0u) << "the pool of the stream before is not used";
    EXPECT_EQ(gZifActionInterpreter.constants, nullptr);
    EXPECT_TRUE(diag.contains("outside the constant pool"));
}

}  // namespace
