/*
 * Drives TNavigationTracker with scripted engine load signals and checks the navigation events it
 * reports. Each row of kCases is a sequence of signals. RunSignals feeds the row to a fresh
 * tracker and turns each event into a short text line with Text. The parameterised test then
 * compares those lines with the row's expected list. Two further tests query the tracker directly:
 * one checks the source and number of the current navigation, the other checks whether a start
 * arriving now would begin a navigation of the page's own.
 */
#include "platform/webview/engine/NavigationTracker.h"

#include "support/NamedRows.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace webview {
namespace {

// A load signal as an engine gives it.
struct TSignal {
    // Kind picks which tracker method RunSignals calls. Uri and Value are read only by the kinds
    // that use them; the other fields keep their defaults.
    enum TKind { Request, Started, Committed, Body, Failed, Finished } Kind;
    const char* Uri = "";
    int Value = 0; // Committed: HTTP status; Failed: error status; Body: its size
    bool ShowsErrorPage = false;
};

// The helpers build signals by aggregate initialisation, leaving unused fields at their defaults.
TSignal Request(const char* uri) {
    return {TSignal::Request, uri};
}
TSignal Started(const char* uri) {
    return {TSignal::Started, uri};
}
// Defaults to HTTP 200. The rows commit the engine's own error-page loads with 0.
TSignal Committed(int http = 200) {
    return {TSignal::Committed, "", http};
}
// The body of an error answer, once loaded.
TSignal Body(int size) {
    return {TSignal::Body, "", size};
}
// The error status is stored in the int Value, and RunSignals casts it back.
TSignal Failed(TWebErrorStatus status, bool errorPage) {
    return {TSignal::Failed, "", status, errorPage};
}
TSignal Finished() {
    return {TSignal::Finished};
}

// Writes an event as kind, navigation number and details, so a row shows which navigation each
// event belongs to. For example, a successful completion of navigation 1 with status 0 and HTTP
// 200 reads "done 1 ok status=0 http=200".
std::string Text(const TEngineEvent& e) {
    const std::string id = std::to_string(e.Navigation);
    switch (e.Kind) {
    case TEngineEvent::eeNavigationStarting:
        return "start " + id + " " + rtl::StringToUtf8(e.Uri);
    case TEngineEvent::eeContentLoading:
        return "content " + id + (e.IsErrorPage ? " error-page" : " page");
    case TEngineEvent::eeNavigationCompleted:
        return "done " + id + (e.IsSuccess ? " ok" : " failed") +
               " status=" + std::to_string(static_cast<int>(e.Status)) +
               " http=" + std::to_string(e.HttpStatusCode);
    case TEngineEvent::eeProcessFailed:
        return "process-failed";
    // eeCreated leaves the switch and reaches the final return, which also covers any kind not
    // listed here.
    case TEngineEvent::eeCreated:
        break;
    }
    return "created";
}

std::vector<std::string> RunSignals(const std::vector<TSignal>& signals) {
    std::vector<std::string> events;
    // The lambda captures events by reference, so lines are added during the tracker calls, in the
    // order the tracker emits them.
    TNavigationTracker tracker([&](const TEngineEvent& e) { events.push_back(Text(e)); });
    for (const TSignal& s : signals) {
        switch (s.Kind) {
        case TSignal::Request:
            tracker.Request(rtl::Utf8ToString(s.Uri));
            break;
        case TSignal::Started:
            tracker.Started(rtl::Utf8ToString(s.Uri));
            break;
        case TSignal::Committed:
            tracker.Committed(s.Value);
            break;
        case TSignal::Body:
            // The tracker is told only whether the body is empty. A true answer means the engine
            // will show its own error page, and that is logged as a line of its own so that rows
            // can place it among the events.
            if (tracker.ErrorAnswerBody(s.Value == 0))
                events.push_back("engine shows its error page");
            break;
        case TSignal::Failed:
            tracker.Failed(static_cast<TWebErrorStatus>(s.Value), s.ShowsErrorPage);
            break;
        case TSignal::Finished:
            tracker.Finished();
            break;
        }
    }
    return events;
}

struct TCase {
    const char* Name;
    std::vector<TSignal> Signals;
    std::vector<std::string> Events;
};

// Lets gtest print a failing row by its name instead of its bytes.
void PrintTo(const TCase& c, std::ostream* out) {
    *out << c.Name;
}

// The signal orders are those WebKitGTK gives (load-failed, then FINISHED,
// then the error page's own STARTED, COMMITTED, FINISHED; a superseded
// load's failure and FINISHED before the new STARTED).
const TCase kCases[] = {
    {"a page that loads",
     {Request("http://a/"), Started("http://a/"), Committed(200), Finished()},
     {"start 1 http://a/", "content 1 page", "done 1 ok status=0 http=200"}},
    {"a failure shows an error page whose own loading is no navigation",
     {Request("http://a/"), Started("http://a/"), Failed(wesCannotConnect, true), Finished(),
      Started("http://a/"), Committed(0), Finished()},
     {"start 1 http://a/", "content 1 error-page", "done 1 failed status=12 http=0"}},
    {"a newer request cancels a running load and its late signals are ignored",
     {Request("http://a/"), Started("http://a/"), Request("http://b/"), Failed(wesOperationCanceled, false),
      Finished(), Started("http://b/"), Committed(200), Finished()},
     {"start 1 http://a/", "done 1 failed status=14 http=0", "start 2 http://b/", "content 2 page",
      "done 2 ok status=0 http=200"}},
    {"a request before the engine began the last one cancels it without waiting for its signals",
     {Request("http://a/"), Request("http://b/"), Started("http://b/"), Committed(200), Finished()},
     {"start 1 http://a/", "done 1 failed status=14 http=0", "start 2 http://b/", "content 2 page",
      "done 2 ok status=0 http=200"}},
    {"the page navigating by itself is a navigation of its own",
     {Request("http://a/"), Started("http://a/"), Committed(200), Finished(), Started("http://a/next"),
      Committed(200), Finished()},
     {"start 1 http://a/", "content 1 page", "done 1 ok status=0 http=200", "start 2 http://a/next",
      "content 2 page", "done 2 ok status=0 http=200"}},
    {"an HTTP error answer is content, but no success",
     {Request("http://a/"), Started("http://a/"), Committed(404), Body(120), Finished()},
     {"start 1 http://a/", "content 1 page", "done 1 failed status=0 http=404"}},
    {"an HTTP error answer without a body is an error page",
     {Request("http://a/"), Started("http://a/"), Committed(503), Body(0), Finished(), Started("http://a/"),
      Committed(0), Finished()},
     {"start 1 http://a/", "content 1 error-page", "engine shows its error page",
      "done 1 failed status=0 http=503"}},
    {"an error answer whose body the engine cannot tell is shown as sent",
     {Request("http://a/"), Started("http://a/"), Committed(404), Finished()},
     {"start 1 http://a/", "content 1 page", "done 1 failed status=0 http=404"}},
    {"a body arriving for a superseded error answer changes nothing",
     {Request("http://a/"), Started("http://a/"), Committed(500), Request("http://b/"), Body(0), Finished(),
      Started("http://b/"), Committed(200), Finished()},
     {"start 1 http://a/", "done 1 failed status=14 http=0", "start 2 http://b/", "content 2 page",
      "done 2 ok status=0 http=200"}},
    {"trying again after the error page has shown",
     {Request("http://a/"), Started("http://a/"), Failed(wesCannotConnect, true), Finished(),
      Started("http://a/"), Committed(0), Finished(), Request("http://a/"), Started("http://a/"),
      Committed(200), Finished()},
     {"start 1 http://a/", "content 1 error-page", "done 1 failed status=12 http=0", "start 2 http://a/",
      "content 2 page", "done 2 ok status=0 http=200"}},
    {"trying again while the error page is still loading",
     {Request("http://a/"), Started("http://a/"), Failed(wesCannotConnect, true), Finished(),
      Started("http://a/"), Request("http://a/"), Failed(wesOperationCanceled, false), Finished(),
      Started("http://a/"), Committed(200), Finished()},
     {"start 1 http://a/", "content 1 error-page", "done 1 failed status=12 http=0", "start 2 http://a/",
      "content 2 page", "done 2 ok status=0 http=200"}},
    {"a load stopped on purpose ends without content",
     {Request("http://a/"), Started("http://a/"), Failed(wesOperationCanceled, false), Finished()},
     {"start 1 http://a/", "done 1 failed status=14 http=0"}},
    {"a load the network never answers stays open",
     {Request("http://a/"), Started("http://a/")},
     {"start 1 http://a/"}},
    {"a failure after the content began shows the error page as new content",
     {Request("http://a/"), Started("http://a/"), Committed(200), Failed(wesConnectionAborted, true),
      Finished(), Started("http://a/"), Committed(0), Finished()},
     {"start 1 http://a/", "content 1 page", "content 1 error-page", "done 1 failed status=9 http=200"}},
};

class TNavigationSignals : public testing::TestWithParam<TCase> {};

TEST_P(TNavigationSignals, BecomeNavigationEvents) {
    // Each row runs on a fresh tracker, so navigation numbers start at 1 in every row.
    EXPECT_EQ(RunSignals(GetParam().Signals), GetParam().Events);
}

// RowName is passed as gtest's name generator, so each instantiated test is named after its row.
INSTANTIATE_TEST_SUITE_P(Rows, TNavigationSignals, testing::ValuesIn(kCases), testsupport::RowName<TCase>);

TEST(NavigationTracker, KeepsTheSourceOfTheCurrentNavigation) {
    std::vector<TEngineEvent> events;
    TNavigationTracker tracker([&](const TEngineEvent& e) { events.push_back(e); });
    // No navigation has begun yet, so the current number is 0.
    EXPECT_EQ(tracker.Current(), 0u);
    tracker.Request(u"http://a/");
    tracker.Started(u"http://a/");
    tracker.Finished();
    // This start comes after the requested navigation has finished. It opens navigation 2 by
    // itself, and its address becomes the source.
    tracker.Started(u"http://a/moved");
    EXPECT_EQ(tracker.Source(), u"http://a/moved");
    EXPECT_EQ(tracker.Current(), 2u);
}

// An engine learns the address of a navigation the page begins later than
// its start, and holds the start back; only those starts may be held.
TEST(NavigationTracker, TellsWhetherALoadStartingNowIsTheDocumentsOwnNavigation) {
    TNavigationTracker tracker([](const TEngineEvent&) {});
    EXPECT_TRUE(tracker.StartWouldBeNew()) << "nothing asked for yet";
    (void)tracker.Request(u"https://a.example/");
    EXPECT_FALSE(tracker.StartWouldBeNew()) << "the load the program asked for";
    tracker.Started(u"https://a.example/");
    EXPECT_TRUE(tracker.StartWouldBeNew()) << "a second start while loading is the page's";
    // After a failure that shows an error page, the next start belongs to that error page and does
    // not begin a new navigation.
    tracker.Failed(wesCannotConnect, true);
    EXPECT_FALSE(tracker.StartWouldBeNew()) << "the error page";
    tracker.Finished();
    // The error page's own start and finish. Once both are through, a start would be new again.
    tracker.Started(u"https://a.example/");
    tracker.Finished();
    EXPECT_TRUE(tracker.StartWouldBeNew()) << "after the error page";
}

} // namespace
} // namespace webview
