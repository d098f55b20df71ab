/*
 * A window and a later start exchange short texts in one file whose path both derive through
 * FrontCallFile. The window writes "here" and looks at the file every 250 ms; the caller replaces
 * its contents with "call " and a fresh nonce, and the window turns that into "came " with the
 * same nonce. The destructor removes the file, so a caller that finds none returns at once instead
 * of waiting.
 */
#include "window/front_call.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUuid>
#include <exception>

#include "common/text_file.h"

namespace orgvizor {
namespace {

const QByteArray kHere = QByteArrayLiteral("here");
const QByteArray kCall = QByteArrayLiteral("call ");
const QByteArray kCame = QByteArrayLiteral("came ");

// The file's bytes; empty when it cannot be read.
QByteArray Read(const QString& path) {
    try {
        return ReadFileBytes(path).value_or(QByteArray());
    } catch (const std::exception&) {
        return {};
    }
}

bool Write(const QString& path, const QByteArray& bytes) {
    try {
        ReplaceFileContents(path, bytes);
        return true;
    } catch (const std::exception&) {
        return false;  // no answer: the caller goes on as if no window were there
    }
}

}  // namespace

QString FrontCallFile(const QString& folder) {
    // The canonical path is empty for a folder that does not exist; the cleaned path then stands
    // in, so a name still results.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The user's home joins the name: on Linux the temporary folder is everyone's.
    const QByteArray key = (QDir::homePath() + QLatin1Char('\n') +
                            (canonical.isEmpty() ? QDir::cleanPath(folder) : canonical))
                               .toUtf8();
    return QDir::tempPath() + QStringLiteral("/orgvizor-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24)) +
           QStringLiteral(".front");
}

FrontCalls::FrontCalls(const QString& folder, std::function<void()> comeForward)
    : path_(FrontCallFile(folder)), comeForward_(std::move(comeForward)) {
    Write(path_, kHere);
    timer_.setInterval(250);
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_.start();
}

FrontCalls::~FrontCalls() {
    platform::RemoveName(path_);
}

void FrontCalls::Look() {
    const QByteArray bytes = Read(path_);
    if (bytes.startsWith(kCall)) {
        // The answer is written before the callback runs, so the caller, which is counting its
        // time, does not wait for the window to rise.
        Write(path_, kCame + bytes.mid(kCall.size()));
        comeForward_();
    } else if (bytes.isEmpty()) {
        Write(path_, kHere);  // removed by someone: the next start still finds the window
    }
}

bool CallWindowForward(const QString& folder, int waitMs) {
    const QString path = FrontCallFile(folder);
    if (!QFileInfo::exists(path)) {
        return false;
    }
    const QByteArray nonce = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    if (!Write(path, kCall + nonce)) {
        return false;
    }
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        // The nonce must match too: a "came " left from an earlier call does not pass for an
        // answer to this one.
        if (Read(path) == kCame + nonce) {
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

}  // namespace orgvizor
