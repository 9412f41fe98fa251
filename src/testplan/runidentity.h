#pragma once

#include <QString>

namespace dravix::testplan {

// Which drive a run tested, on which bench and socket, and who ran it.
struct RunIdentity
{
    QString dut; // the drive's serial number; may be empty
    QString station;
    QString operatorName;
    QString port;
};

} // namespace dravix::testplan
