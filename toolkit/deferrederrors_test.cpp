/*
 * Runs small handlers in a DeferredErrors scope and turns the way each scope ends into a string,
 * so one comparison tells both whether an error came out and which one. Errors kept and names
 * reported live in the object a test creates, so the order of calls within a test matters.
 */
#include "toolkit/deferrederrors.h"

#include "platform/exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using brikx::DeferredErrors;
using brikx::Exception;

// What a scope throws at its end: the message, or "" when it ends quietly.
std::string endOf(DeferredErrors& errors, const std::function<void()>& body)
{
    try {
        errors.scope(body);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST(DeferredErrors, TheHandlerGoesOnAndTheFirstErrorIsThrownAtItsEnd)
{
    DeferredErrors errors;
    std::vector<int> done;
    EXPECT_EQ(endOf(errors,
                    [&] {
                        errors.attempt([] { throw Exception("first"); });
                        done.push_back(1);
                        // Dropped, because keep() holds only the first error of a scope.
                        errors.attempt([] { throw Exception("second"); });
                        done.push_back(2);
                    }),
              "first");
    EXPECT_EQ(done, (std::vector<int>{1, 2}));
    EXPECT_EQ(endOf(errors, [] {}), "") << "a new scope starts clean";
}

TEST(DeferredErrors, AnErrorThatEscapesEndsTheScopeAtOnceAndLeavesNothingKept)
{
    DeferredErrors errors;
    EXPECT_EQ(endOf(errors,
                    [&] {
                        errors.attempt([] { throw Exception("kept"); });
                        // Leaves through the catch branch of scope(), which clears the kept error
                        // before rethrowing, so the next scope finds nothing to throw.
                        throw Exception("escaped");
                    }),
              "escaped");
    EXPECT_EQ(endOf(errors, [] {}), "");
}

TEST(DeferredErrors, RepeatedFailuresAreToldOnceUntilForgotten)
{
    DeferredErrors errors;
    const auto failing = [&] { errors.attemptOnce("sound", [] { throw Exception("No MCI device open"); }); };
    EXPECT_EQ(endOf(errors, failing), "No MCI device open");
    // A new scope resets the kept error but not the set of reported names, so "sound" is still
    // known here.
    EXPECT_EQ(endOf(errors, failing), "") << "told once";
    errors.forgetReported();
    EXPECT_EQ(endOf(errors, failing), "No MCI device open") << "told again in the next game";
}

TEST(DeferredErrors, AnInnerScopeBelongsToTheOuterOne)
{
    DeferredErrors errors;
    bool after = false;
    EXPECT_EQ(endOf(errors,
                    [&] {
                        // The depth is already 1, so this call just runs its body and leaves the
                        // error for the outer scope.
                        errors.scope([&] { errors.attempt([] { throw Exception("inner"); }); });
                        after = true;
                    }),
              "inner");
    EXPECT_TRUE(after) << "the inner scope's end threw nothing";
}

}  // namespace
