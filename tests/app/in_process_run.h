#pragma once

// A harvest run made in the test's own process against the stand-in, for what a test must see
// from inside the run (its observer's calls, the moment a stop comes) rather than through the
// program's output.

#include <QDate>

#include "app/headless_inputs.h"
#include "harvest/run_driver.h"
#include "support/fake_clock.h"
#include "support/standin_fixture.h"

namespace orgvizor::testing {

class NoPause : public LiveSettings {
  public:
    int IntervalSeconds() const override { return 0; }
    int ScanPagesLimit() const override { return 1; }
};

// The tests' folder for a search of these taxpayer numbers, without pacing or site visits.
inline void PrepareInnSearch(const WorkFolder& folder, const QByteArray& innLines) {
    folder.CopyFrom(SourcePath("tests/app/data/folder"));
    folder.Write("inns.txt", innLines);
    folder.Write("settings.ini", "[Settings]\r\nInterval=0\r\nScanSites=0\r\n");
}

// Runs the folder's files in `mode` against the stand-in, reporting to `observer`; `flags` are
// the run's, so the observer may ask for a stop.
inline RunOutcome RunInProcess(const StandIn& service, const WorkFolder& folder, HarvestMode mode,
                               RunObserver& observer, RunFlags& flags, FakeClock& clock) {
    const HeadlessSetup setup = ReadHeadlessSetup(folder.path(), mode, QDate::currentDate());
    HttpClient http;
    NoPause live;
    ServiceHosts hosts;
    hosts.app = hosts.auth = service.Host();
    hosts.site = "sbis.ru";
    hosts.caFile = ORGVIZOR_TEST_CERTS "/ca.pem";
    RunDependencies deps{http, clock, flags, live, observer, hosts, folder.path()};
    return HarvestRun(deps, setup.inputs).Execute();
}

}  // namespace orgvizor::testing
