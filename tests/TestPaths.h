#pragma once

// Where the tests find the checkout and the build's own files. The paths are compiled into one
// generated object (TestPaths.cpp in the build folder), never into a test's command line: another
// clone's test objects then come from the compiler cache unchanged, and only that object differs.

#include <QString>

namespace ovd::test {

// A file or folder of the checkout, given relative to its top ("data/interfaces/").
QString SourcePath(const char* relative = "");
// A file or folder under tests/fixtures.
QString FixturesPath(const char* relative = "");
// A fixture the build makes ("interfaces/" holds the object-stream interface files of the fixtures).
QString BuiltFixturesPath(const char* relative = "");

// Files and programs the build makes.
QString SecurityFile();     // the installation's UserList.bin
QString DictionaryFile();   // the installation's OVD2.MLD
QString ProgramFile();      // the program itself
QString PagerMessenger();   // the program's pager messenger
QString GuardianStandIn();  // the stand-in main program of the Guardian's tests
QString ServeDeviceProgram();  // the device simulator as a program of its own

}  // namespace ovd::test
