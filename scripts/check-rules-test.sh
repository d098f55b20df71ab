#!/usr/bin/env bash
# Tests scripts/check-rules.sh: plants each case below as the one line of a file of its own in a
# scratch tree, runs the checker over that tree and fails unless it names exactly the cases
# marked with a rule (FILE:1: RULE) and fails, and passes the cases marked "-" by.
set -euo pipefail
checker=$(cd "$(dirname "$0")" && pwd)/check-rules.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# RULE (or - where the line keeps the rules) | FILE | its one line
cases=$(
  cat <<'EOF'
upward-include|src/common/up.cpp|#include "net/http_client.h"
upward-include|src/harvest/up.cpp|#include "window/main_window.h"
upward-include|src/window/up.cpp|#include "app/console_text.h"
upward-include|src/site_emails/beside.cpp|#include "directory_client/record.h"
-|src/net/platform.cpp|#include "platform/file_calls.h"
upward-include|src/platform/up_posix.cpp|#include "harvest/run_driver.h"
upward-include|src/net/unknown.cpp|#include "standin/answers.h"
-|src/harvest/down.cpp|#include "directory_client/record.h"
-|src/app/down.cpp|#include "window/main_window.h"
-|src/net/own.cpp|#include "net/http_client.h"
-|src/net/folder.cpp|#include "cookie_store.h"
-|src/net/cookie_store.h|#pragma once
relative-include|tests/app/beside.cpp|#include "standin_fixture.h"
upward-include|src/platform/side_posix.cpp|#include "common/text_file.h"
upward-include|src/platform/app_side_posix.cpp|#include "app/stop_signals.h"
-|src/platform/own_posix.cpp|#include "platform/file_calls.h"
-|tests/common/any.cpp|#include "app/headless_inputs.h"
relative-include|tests/window/up.cpp|#include "../app/standin_fixture.h"
relative-include|src/common/dot.cpp|#include "./text_file.h"
relative-include|bench/angle.cpp|#include <../src/common/error.h>
relative-include|fuzz/up.cpp|  #  include "../tests/support/reader.h"
system-if|src/harvest/win.cpp|#ifdef _WIN32
system-if|src/window/qt.cpp|#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
system-if|src/common/linux.cpp|#elif __linux__
system-if|tools/standin/apple.cpp|#ifndef __APPLE__
system-if|bench/unix.cpp|#  if defined(__unix__)
system-if|fuzz/win32.cpp|#if WIN32
-|src/platform/side_windows.cpp|#ifdef _WIN32
-|tests/common/expected.cpp|#ifdef Q_OS_WIN
-|src/common/other.cpp|#ifdef ORGVIZOR_WINDOWS_BUILD_DIR
-|src/common/comment.cpp|// on _WIN32 the call differs
thread-local-destructor|src/harvest/string.cpp|thread_local std::string cache;
thread-local-destructor|src/site_emails/stack.cpp|static thread_local std::unique_ptr<Stack> stack;
thread-local-destructor|tools/standin/random.cpp|thread_local std::mt19937_64 generator{seed};
-|src/common/flag.cpp|thread_local bool inside = false;
-|src/common/count.cpp|static thread_local unsigned long long count{0};
-|src/common/fixed.cpp|thread_local std::uint64_t seed = 1;
-|src/site_emails/pointer.cpp|static thread_local pcre2_jit_stack_8* stack = nullptr;
-|tools/trivial.cpp|static_assert(std::is_trivially_destructible_v<Seed>); thread_local Seed s;
invoke-method|src/window/invoke.cpp|QMetaObject::invokeMethod(window, [] {});
invoke-method|src/window/queued.cpp|connect(a, &A::b, c, &C::d, Qt::QueuedConnection);
invoke-method|tests/window/blocking.cpp|connect(a, b, c, d, Qt::BlockingQueuedConnection);
invoke-method|src/harvest/post.cpp|QCoreApplication::postEvent(receiver, event);
-|src/window/thread_mailbox.cpp|QCoreApplication::postEvent(this, event);
-|src/window/later.cpp|QTimer::singleShot(0, this, [this] { Fit(); });
strerror|src/common/plain.cpp|message = strerror(errno);
strerror|tools/standin/std.cpp|throw std::runtime_error(path + ": " + std::strerror(errno));
strerror|tests/common/reentrant.cpp|strerror_r(errno, text, sizeof text);
-|src/net/curl.cpp|QString::fromUtf8(curl_easy_strerror(code));
-|src/harvest/lxw.cpp|QString::fromUtf8(lxw_strerror(error));
EOF
)

expected=$tree/expected
while IFS='|' read -r rule file line; do
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/$file"
  if [ "$rule" != - ]; then
    echo "$file:1: $rule" >>"$expected"
  fi
done <<<"$cases"
sort -o "$expected" "$expected"

status=0
"$checker" "$tree" >"$tree/output" || status=$?
grep -oE '^[^ ]+:[0-9]+: [a-z-]+' "$tree/output" | sort >"$tree/found" || true
if [ "$status" = 0 ]; then
  echo "check-rules.sh passed a tree with breaches:"
  cat "$tree/output"
  exit 1
fi
if ! diff -u "$expected" "$tree/found"; then
  echo "check-rules.sh did not name exactly the planted breaches (- expected, + found); it said:"
  cat "$tree/output"
  exit 1
fi
echo "check-rules.sh names each of the $(wc -l <"$expected") planted breaches and passes the" \
  "$(grep -c '^-|' <<<"$cases") lines that keep the rules"
