/*
 * Holds the result file's reserved space and writes the report into it at most once, with reserve
 * and write sharing one mutex.
 */
#include "result_file.h"

namespace sendwerk::cmail {

ResultFile::ResultFile(FileSystem fileSystem, QString dosPath)
    : fileSystem_(std::move(fileSystem)), dosPath_(std::move(dosPath)) {}

namespace {

// Far more than a report needs (server texts included), little enough for any disk.
constexpr qint64 kReservedBytes = 64 * 1024;

}  // namespace

Result<> ResultFile::reserve() {
    std::lock_guard lock(mutex_);
    return reserveLocked();
}

Result<> ResultFile::reserveLocked() {
    const QString native = fileSystem_.native(dosPath_);
    if (native.isEmpty())
        return Failure{QStringLiteral("%1: das Laufwerk steht nicht in der Einstellungsdatei").arg(dosPath_)};
    Result<std::unique_ptr<ReservedFile>> reserved = ReservedFile::reserve(native, kReservedBytes);
    if (!reserved) return Failure{reserved.cause()};
    reserved_ = std::move(*reserved);
    return {};
}

Result<> ResultFile::write(const SendReport& report) {
    std::lock_guard lock(mutex_);
    if (!written_) {
        written_ = true;
        // A reserve that failed or was never made is tried again here; whatever this first attempt
        // gives, a failure included, is what every later write returns.
        outcome_ = reserved_ ? Result<>() : reserveLocked();
        if (outcome_) outcome_ = reserved_->commit(toJson(report));
    }
    return outcome_;
}

}  // namespace sendwerk::cmail
