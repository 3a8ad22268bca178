#!/usr/bin/env python3
"""scripts/check-batch-names.py over small files: what meets in a batch is found, what does not is not."""
import importlib.util
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'check-batch-names.py')
spec = importlib.util.spec_from_file_location('check_batch_names', SCRIPT)
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)


class CheckBatchNames(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, 'w') as f:
            f.write(text)
        return path

    def run_check(self, *files):
        out = io.StringIO()
        with redirect_stdout(out), redirect_stderr(io.StringIO()):
            code = check.main(['--files', *files])
        return code, out.getvalue()

    def test_names_of_internal_linkage(self):
        a = self.write('A.cpp', '''
namespace ovd {
namespace {
constexpr int kShared = 1;
struct TRow { int Value; };
using Rows = std::vector<TRow>;
int Helper(int value) { return value; }
template <typename T> T Twice(T v) { return v + v; }
}  // namespace
static QString FileStatic(const QString& s) { return s; }
const QByteArray kPassword = "secret";
inline constexpr int kInlineShared = 3;
extern const int kExternShared;
int External(int v) { static int kLocal = 0; return v + kLocal; }
class TClass { static constexpr int kMember = 1; };
using S = TClass;
namespace fs = std::filesystem;
}  // namespace ovd
''')
        names = set(check.internal_names(a))
        self.assertEqual(names, {'kShared', 'TRow', 'Rows', 'Helper', 'Twice', 'FileStatic', 'kPassword', 'S', 'fs'})

    def test_overloads_of_two_files_are_found_and_distinct_names_pass(self):
        a = self.write('A.cpp', 'namespace { int Helper(int v) { return v; } }\n')
        b = self.write('B.cpp', 'namespace ovd { namespace { long Helper(long v) { return v; } } }\n')
        c = self.write('C.cpp', 'namespace { int Other(int v) { return v; } }\n')
        code, out = self.run_check(a, b, c)
        self.assertEqual(code, 1)
        self.assertIn('Helper', out)
        self.assertNotIn('Other', out)
        self.assertEqual(self.run_check(a, c)[0], 0)

    def test_test_bodies_strings_and_comments_declare_nothing(self):
        a = self.write('A.cpp', r'''
namespace {
// namespace { int Hidden(); }
const char* kText = R"(namespace { int InRaw(); } {)";
TEST_F(Fixture, Case)
{
    const int local = 1;
    auto lambda = [] { return '{'; };
}
INSTANTIATE_TEST_SUITE_P(All, Fixture, ::testing::Values(1));
Q_DECLARE_METATYPE(Foo)
int After(int v) { return v; }
}
''')
        self.assertEqual(set(check.internal_names(a)), {'kText', 'After'})

    def test_a_header_that_only_other_files_include(self):
        header = self.write('World.h', 'namespace ovd::test { inline constexpr int kNumber = 2; }\n')
        a = self.write('A.cpp', '#include "World.h"\nint Use() { return ovd::test::kNumber; }\n')
        b = self.write('B.cpp', 'namespace ovd::test { namespace { constexpr int kNumber = 10; } }\n')
        code, out = self.run_check(a, b)
        self.assertEqual(code, 1)
        self.assertIn('kNumber', out)
        self.assertIn('World.h', out)
        # A file that includes the header itself already compiles (or fails) alone: nothing new in a batch.
        c = self.write('C.cpp', '#include "World.h"\nnamespace { int kNumber(int); }\n')
        self.assertEqual(self.run_check(a, c)[0], 0)
        del header

    def test_googletest_printers_overload_by_design(self):
        a = self.write('A.cpp', 'namespace { void PrintTo(const ACase& c, std::ostream* os) {} }\n')
        b = self.write('B.cpp', 'namespace { void PrintTo(const BCase& c, std::ostream* os) {} }\n')
        self.assertEqual(self.run_check(a, b)[0], 0)


if __name__ == '__main__':
    unittest.main()
