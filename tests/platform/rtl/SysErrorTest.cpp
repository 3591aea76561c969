/*
 * Checks that SysErrorMessage returns the platform's own message for common system error codes,
 * that codes with no message get a generated "Unknown error N" text, and that OSErrorOfErrno turns
 * POSIX errno values into those system codes before any lookup.
 */
#include "platform/rtl/StringUtils.h"

#include <cerrno>

#include <gtest/gtest.h>

using namespace rtl;

TEST(SysErrorMessage, GivesTheSystemTextsOfTheCodesThePlatformRaises) {
    const struct {
        int Code;
        const char16_t* Text;
    } rows[] = {
        {0, u"The operation completed successfully."},
        {2, u"The system cannot find the file specified."},
        {5, u"Access is denied."},
        {87, u"The parameter is incorrect."},
        {1450, u"Insufficient system resources exist to complete the requested service."},
        {193, u"%1 is not a valid Win32 application."},
    };
    // Each failure is tagged with its code so a mismatch names its row; the %1 insert in the text
    // for 193 is expected unexpanded.
    for (const auto& row : rows)
        EXPECT_EQ(SysErrorMessage(row.Code), row.Text) << row.Code;
}

TEST(SysErrorMessage, NamesACodeWithoutText) {
    EXPECT_EQ(SysErrorMessage(99999), u"Unknown error 99999");
    // A negative code takes the same fallback, printed with its sign.
    EXPECT_EQ(SysErrorMessage(-1), u"Unknown error -1");
}

TEST(OSErrorOfErrno, MapsPosixFailuresOntoTheSystemCodes) {
    // errno numbers differ from the system's: EACCES is 13, which the system
    // reads as "The data is invalid."
    EXPECT_EQ(SysErrorMessage(OSErrorOfErrno(EACCES)), u"Access is denied.");
    EXPECT_EQ(OSErrorOfErrno(ENOENT), 2);
    // Different errno values can share one system code: EISDIR gets code 5, the same access-denied
    // code that EACCES reaches above.
    EXPECT_EQ(OSErrorOfErrno(EISDIR), 5);
    EXPECT_EQ(OSErrorOfErrno(ENOSPC), 112);
    EXPECT_EQ(OSErrorOfErrno(EINVAL), 87);
    EXPECT_EQ(OSErrorOfErrno(EOWNERDEAD), 31);
}
