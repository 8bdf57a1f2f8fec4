// For tests only: a stdio stream in memory, for code that prints to a FILE* (the
// headless command's order lines, panes and messages). Read it back with text() once
// the code is done; text() closes the stream, so nothing is written after it.
#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace sendwerk::testing {

class MemoryStream {
public:
    MemoryStream() : file_(open_memstream(&buffer_, &size_)) {}
    ~MemoryStream() {
        close();
        std::free(buffer_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* file() const { return file_; }
    // Everything written, as UTF-8.
    QString text() {
        close();
        return QString::fromUtf8(buffer_, qsizetype(size_));
    }

private:
    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_ = nullptr;
};

}  // namespace sendwerk::testing
