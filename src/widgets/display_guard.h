// While a DisplayGuard lives, a desktop that cannot be opened ends the program with one
// German line on standard error and exit status 1, instead of Qt's abort (status 134,
// "Reinstalling the application may fix this problem"). Make one right before the
// QApplication and drop it right after:
//
//   auto guard = std::make_unique<DisplayGuard>("sendwerk");
//   QApplication app(argc, argv);
//   guard.reset();
//
// Qt's messages meanwhile are held back; once the application stands they are passed
// on as they came (only a failed start drops them for its one line). Main thread only;
// one guard at a time.
#pragma once

namespace sendwerk {

class DisplayGuard {
public:
    // `program` starts the line ("sendwerk: …"); it must outlive the guard.
    explicit DisplayGuard(const char* program);
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;
};

}  // namespace sendwerk
