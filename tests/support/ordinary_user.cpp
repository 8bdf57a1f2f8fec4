/*
 * Forks, drops root in the child and runs body() there. The parent blocks until the child ends, so
 * the test resumes only afterwards.
 */
#include "ordinary_user.h"

#include "temp_office.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sendwerk::testing {

int asOrdinaryUser(const TempOffice& office, const std::function<int()>& body) {
    ::chmod(QFile::encodeName(office.root()).constData(), 0755);
    const pid_t child = ::fork();
    if (child == 0) {
        // All three user ids are set, so the child cannot take root back. A test not started as
        // root keeps its own uid.
        if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) ::_exit(3);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sendwerk::testing
