#!/usr/bin/env python3
"""Stop latency of orgvizor-cli in each state a run may be in.

    bench/stop_latency_bench.py BUILD_DIR [--client PROGRAM] [--trials N] [--states A,B,...]
                                [--workbook-rows N]

The states are the cases of tests/app/data/stop_cases.json (the stop tests' table; see its
comment). For each, N times (default 5): a fresh stand-in with the case's data and faults, a
fresh working folder, orgvizor-cli started; once the stand-in's arrivals log shows the case's
mark and its pause has passed, SIGINT; the latency is the time from the signal to the
program's exit. Reported per state: min / median / max in seconds, and how many requests the
stand-in read after the signal (summed over the trials).

--workbook-rows N (default 0: left out) adds the state "workbook of N rows": a run of the
headless run benchmark's data (bench_standin_data, N + 100 companies, interval 0, options
off) stopped when the card of company N + 1 is asked for, so that N rows are written; it
reports the time from the signal to the line ": Запускаем формирование файла Excel..." and
to the exit.

--client runs another orgvizor-cli (say, one built from older code) with this build's stand-in.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def steady_ms():
    return int(time.monotonic() * 1000)  # CLOCK_MONOTONIC, as the stand-in's steady clock


class StandIn:
    def __init__(self, program, certs, data, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        data_file = os.path.join(folder, "data.json")
        with open(data_file, "w", encoding="utf-8") as f:
            json.dump(data, f, ensure_ascii=False)
        ports = os.path.join(folder, "ports.txt")
        self.arrivals_file = os.path.join(folder, "arrivals.jsonl")
        self.process = subprocess.Popen(
            [program, "--data", data_file, "--cert", os.path.join(certs, "server.pem"),
             "--key", os.path.join(certs, "server-key.pem"), "--port-file", ports,
             "--log", os.path.join(folder, "requests.jsonl"), "--arrivals", self.arrivals_file,
             "--keep-alive", "1000000000"],
            stdout=subprocess.DEVNULL)
        for _ in range(600):
            if os.path.exists(ports):
                with open(ports) as f:
                    fields = f.read().split()
                if len(fields) == 2:
                    self.host = "localhost:" + fields[0]
                    return
            time.sleep(0.02)
        raise RuntimeError("the stand-in did not start")

    def arrivals(self):
        try:
            with open(self.arrivals_file, encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def stop(self):
        self.process.kill()  # its slow answers would keep it for their delay
        self.process.wait()


def matches(arrival, mark):
    return (mark.get("server", arrival["server"]) == arrival["server"]
            and mark.get("path", arrival["path"].split("?")[0]) == arrival["path"].split("?")[0]
            and mark.get("called", arrival["called"]) == arrival["called"])


def client_env(standin, certs):
    env = dict(os.environ)
    env.update({"ORGVIZOR_APP_HOST": standin.host, "ORGVIZOR_AUTH_HOST": standin.host,
                "ORGVIZOR_SITE_HOST": "sbis.ru", "ORGVIZOR_CA_FILE": os.path.join(certs, "ca.pem"),
                "LC_ALL": "C.UTF-8"})
    return env


def case_folder(folder, case, base, data):
    shutil.copytree(os.path.join(SOURCE, "tests/app/data/folder"), folder)
    settings = dict(base, **case.get("settings", {}))
    with open(os.path.join(folder, "settings.ini"), "w", newline="") as f:
        f.write("[Settings]\r\n" + "".join(f"{k}={v}\r\n" for k, v in settings.items()))
    inns = [c["row"]["ИНН"] for c in data["companies"][:case.get("companies", 1)]]
    with open(os.path.join(folder, "inns.txt"), "w", newline="") as f:
        f.write("".join(inn + "\r\n" for inn in inns))
    if case.get("session"):
        with open(os.path.join(folder, "cookies.txt"), "w", newline="") as f:
            f.write("sid=stop-session; Path=/\r\n")


def run_case(args, work, case, base, data, trial):
    folder = os.path.join(work, f"{trial}")
    standin_data = dict(data, faults=case.get("faults", []))
    standin = StandIn(args.standin, args.certs, standin_data, os.path.join(folder, "standin"))
    try:
        client_folder = os.path.join(folder, "client")
        case_folder(client_folder, case, base, data)
        client = subprocess.Popen([args.client, "--dir", client_folder, "--mode", "inn"],
                                  env=client_env(standin, args.certs),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mark, count = case["mark"], case["mark"].get("count", 1)
        while sum(matches(a, mark) for a in standin.arrivals()) < count:
            if client.poll() is not None:
                raise RuntimeError(f"{case['state']}: the run ended before its state came")
            time.sleep(0.01)
        time.sleep(case.get("after_ms", 500) / 1000)
        stopped = time.monotonic()
        client.send_signal(signal.SIGINT)
        client.wait()
        latency = time.monotonic() - stopped
        time.sleep(0.3)
        after = sum(a["recv_ms"] > int(stopped * 1000) for a in standin.arrivals())
        return latency, after
    finally:
        standin.stop()


def run_workbook(args, work, rows, trial):
    folder = os.path.join(work, f"workbook-{trial}")
    os.makedirs(folder)
    data_file = os.path.join(folder, "data.json")
    subprocess.run([os.path.join(args.build, "bench/bench_standin_data"), "--companies",
                    str(rows + 100), "--out", data_file], check=True, stdout=subprocess.DEVNULL)
    with open(data_file, encoding="utf-8") as f:
        data = json.load(f)
    standin = StandIn(args.standin, args.certs, data, os.path.join(folder, "standin"))
    try:
        client_folder = os.path.join(folder, "client")
        subprocess.run(["bash", "-c", '. "$0/bench-lib.sh" && bench_client_folder "$@"', HERE,
                        client_folder, "Interval=0", "ScanSites=0", "DopOKVED=0", "Licenses=0",
                        "SRO=0", "Courts=0", "Transport=0"], check=True)
        with open(os.path.join(client_folder, "cookies.txt"), "w", newline="") as f:
            f.write("sid=bench-session; Path=/\r\n")
        client = subprocess.Popen([args.client, "--dir", client_folder, "--mode", "categories"],
                                  env=client_env(standin, args.certs), stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        times = {}
        cards = 0
        stopped = None
        for raw in client.stdout:
            line = raw.decode("utf-8", "replace")
            if stopped is None and ": Загружаем карточку компании [" in line:
                cards += 1
                if cards == rows + 1:
                    stopped = time.monotonic()
                    client.send_signal(signal.SIGINT)
            if stopped is not None and ": Запускаем формирование файла Excel" in line:
                times["line"] = time.monotonic() - stopped
            if ": Файл сформирован, в нем " in line:
                times["rows"] = line.split(", в нем ")[1].split()[0]
        client.wait()
        times["exit"] = time.monotonic() - stopped
        return times
    finally:
        standin.stop()


def spread(values):
    return (f"{min(values):.3f} / {statistics.median(values):.3f} / {max(values):.3f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--client")
    parser.add_argument("--trials", type=int, default=5)
    parser.add_argument("--states")
    parser.add_argument("--workbook-rows", type=int, default=0)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.client = args.client or os.path.join(args.build, "src/app/orgvizor-cli")
    args.standin = os.path.join(args.build, "tools/orgvizor-standin")
    args.certs = os.path.join(args.build, "test-certs")
    subprocess.run([os.path.join(SOURCE, "tools/make-test-certs.sh"), args.certs], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(SOURCE, "tests/app/data/stop_cases.json"), encoding="utf-8") as f:
        cases = json.load(f)
    with open(os.path.join(SOURCE, "tests/app/data/stop.json"), encoding="utf-8") as f:
        data = json.load(f)
    wanted = set(args.states.split(",")) if args.states else None
    with open("/proc/loadavg") as f:
        load = " ".join(f.read().split()[:3])
    print(f"stop_latency_bench: {args.client}; {args.trials} trials; machine: {os.cpu_count()} "
          f"CPUs; load {load}; {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}")
    print("| state | stop to exit: min / median / max | requests after the stop |")
    print("|---|---|---|")
    work = tempfile.mkdtemp(prefix="stop-bench-")
    try:
        for case in cases["cases"]:
            if wanted is not None and case["state"] not in wanted:
                continue
            results = [run_case(args, os.path.join(work, case["state"].replace(" ", "_")), case,
                                cases["base_settings"], data, trial)
                       for trial in range(args.trials)]
            print(f"| {case['state']} | {spread([r[0] for r in results])} | "
                  f"{sum(r[1] for r in results)} |", flush=True)
        if args.workbook_rows > 0:
            results = [run_workbook(args, work, args.workbook_rows, trial)
                       for trial in range(args.trials)]
            print(f"| workbook of {results[0].get('rows', '?')} rows | "
                  f"{spread([r['exit'] for r in results])} (to the line \": Запускаем "
                  f"формирование файла Excel...\": "
                  f"{spread([r['line'] for r in results if 'line' in r])}) | - |", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
