// Whole programs through the `qor` command: global statements, macro variables, steps, the
// completion status of PROC ZEP and the command's exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
  int status;       // exit status of qor
  std::string log;  // what it printed
};

class ProgramRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qor-runner-" + std::to_string(::getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Outcome run(const std::string& program, const std::string& options = "") {
    std::filesystem::path file = dir_ / "program.qor";
    std::ofstream(file) << program;
    std::string command =
        std::string(QOR_COMMAND) + " --work " + dir_.string() + " " + options + " " + file.string() + " 2>&1";
    return run_command(command);
  }

  static Outcome run_command(const std::string& command) {
    Outcome out{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.log.append(buffer, n);
    int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
  }

  std::filesystem::path dir_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ProgramRunner, GlobalStatementsAndMacroVariables) {
  Outcome out =
      run("/* a program with only global statements */\n"
          "%let who = planner;\n"
          "%let greeting = hello &who;\n"
          "* a comment statement; %put &greeting.s and '&who';\n"  // single quotes keep &who
          "options memsize=64M debug=syn;\n");
  EXPECT_EQ(out.status, 0) << out.log;
  EXPECT_TRUE(contains(out.log, "hello planners and '&who'")) << out.log;
}

TEST_F(ProgramRunner, UnresolvedReferenceWarnsAndGoesOn) {
  Outcome out = run("%put &missing;\n");
  EXPECT_EQ(out.status, 0) << out.log;
  EXPECT_TRUE(contains(out.log, "WARNING:")) << out.log;
  EXPECT_TRUE(contains(out.log, "&missing")) << out.log;
}

TEST_F(ProgramRunner, LibnameNeedsAnExistingDirectory) {
  Outcome good = run("libname proj '" + dir_.string() + "';\n");
  EXPECT_EQ(good.status, 0) << good.log;
  Outcome bad = run("libname proj '" + (dir_ / "nowhere").string() + "';\n");
  EXPECT_EQ(bad.status, 1) << bad.log;
  EXPECT_TRUE(contains(bad.log, "nowhere")) << bad.log;
}

TEST_F(ProgramRunner, AFailedZepStepPublishesItsStatus) {
  Outcome out = run("proc zep data=tasks; run;\n%put status=[&_QXZEP_];\n");
  EXPECT_EQ(out.status, 1) << out.log;
  EXPECT_TRUE(contains(out.log, "ended with completion code 3000")) << out.log;
  EXPECT_TRUE(contains(out.log, "status=[STATUS=ERROR_EXIT REASON=SYNTAX_ERROR ]")) << out.log;
}

TEST_F(ProgramRunner, StepsEndAtRunQuitNextProcOrTheEnd) {
  Outcome out = run("proc zep; proc zep; run; proc zep; quit; proc zep;\n");
  EXPECT_EQ(out.status, 1) << out.log;
  size_t count = 0;
  for (size_t at = out.log.find("PROCEDURE ZEP ended"); at != std::string::npos;
       at = out.log.find("PROCEDURE ZEP ended", at + 1))
    ++count;
  EXPECT_EQ(count, 4u) << out.log;
}

// A null statement (a lone ";") is no statement at all: after a PROC statement, on a line of its
// own inside a step, after RUN and among global statements.
TEST_F(ProgramRunner, NullStatementsAreSkippedInAndBetweenSteps) {
  std::ofstream(dir_ / "a.csv") << "act,dur\na,2\n";
  for (const char* procedure : {"zep data=a out=o", "zq data=a out=o nodisplay"}) {
    Outcome out =
        run(std::string(";\nproc ") + procedure + ";;\n;\n  activity act; ; duration dur;;\nrun;;\n%put done;;\n");
    EXPECT_EQ(out.status, 0) << out.log;
    EXPECT_TRUE(contains(out.log, "ended with completion code 0.")) << out.log;
    EXPECT_TRUE(contains(out.log, "done")) << out.log;
    EXPECT_FALSE(contains(out.log, "ERROR")) << out.log;
  }
}

TEST_F(ProgramRunner, ProgramsThatCannotRun) {
  Outcome unknown = run("proc nosuchproc; run;\n");
  EXPECT_EQ(unknown.status, 2) << unknown.log;
  EXPECT_TRUE(contains(unknown.log, "NOSUCHPROC")) << unknown.log;

  Outcome missing = run_command(std::string(QOR_COMMAND) + " /no/such/program.qor 2>&1");
  EXPECT_EQ(missing.status, 2) << missing.log;
  EXPECT_TRUE(contains(missing.log, "/no/such/program.qor")) << missing.log;

  Outcome open_comment = run("%put a;\n/* never closed\n");
  EXPECT_EQ(open_comment.status, 2) << open_comment.log;
  EXPECT_TRUE(contains(open_comment.log, "line 2")) << open_comment.log;

  Outcome usage = run_command(std::string(QOR_COMMAND) + " --memsize lots x 2>&1");
  EXPECT_EQ(usage.status, 2) << usage.log;

  Outcome folder = run_command(std::string(QOR_COMMAND) + " " + dir_.string() + " 2>&1");
  EXPECT_EQ(folder.status, 2) << folder.log;
  EXPECT_TRUE(contains(folder.log, dir_.string() + " cannot be read: Is a directory")) << folder.log;

  std::filesystem::path plain = dir_ / "plain.txt";
  std::ofstream(plain) << "text\n";
  Outcome work = run_command(std::string(QOR_COMMAND) + " --work " + plain.string() + " x 2>&1");
  EXPECT_EQ(work.status, 2) << work.log;
  EXPECT_TRUE(contains(work.log, plain.string() + " is not a directory")) << work.log;
}

size_t longest_line(const std::string& text) {
  size_t longest = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

// A value doubled again and again used to grow until the machine's memory was gone: past the
// limit the %LET is an error, the value stays as it was and the program goes on.
TEST_F(ProgramRunner, AMacroValueHasALimit) {
  std::string program = "%let a=xxxxxxxx;\n";
  for (int i = 0; i < 16; ++i) program += "%let a=&a&a;\n";
  program += "%put &a;\n%put done;\n";
  Outcome out = run(program);
  EXPECT_EQ(out.status, 1) << out.log.substr(0, 2000);
  EXPECT_TRUE(contains(out.log, "a macro value holds at most 65536 bytes")) << out.log.substr(0, 2000);
  EXPECT_TRUE(contains(out.log, "line 15")) << out.log.substr(0, 2000);  // the first %LET past it
  EXPECT_EQ(longest_line(out.log), 65536u);
  EXPECT_TRUE(contains(out.log, "\ndone\n"));
}

// References repeated in one statement are bounded too; a step with such a statement is not run.
TEST_F(ProgramRunner, AStatementGrownByItsReferencesHasALimit) {
  std::string big = "%let a=" + std::string(60000, 'y') + ";\n";
  std::string references;
  for (int i = 0; i < 20; ++i) references += "&a";
  Outcome out =
      run(big + "%put " + references + ";\nproc zep data=acts;\n id " + references + ";\nrun;\n%put after;\n");
  EXPECT_EQ(out.status, 1) << out.log.substr(0, 2000);
  EXPECT_TRUE(contains(out.log,
                       "ERROR: With its macro references resolved the statement would be longer than "
                       "1048576 bytes; it is not run. (line 2, column 1)"))
      << out.log.substr(0, 2000);
  EXPECT_TRUE(contains(out.log, "(line 4, column 2)")) << out.log.substr(0, 2000);
  EXPECT_TRUE(contains(out.log, "The step PROC ZEP was not run")) << out.log.substr(0, 2000);
  EXPECT_FALSE(contains(out.log, "PROCEDURE ZEP ended")) << out.log.substr(0, 2000);
  EXPECT_TRUE(contains(out.log, "\nafter\n"));
  EXPECT_LT(longest_line(out.log), 2000u);
}

TEST_F(ProgramRunner, InvalidStatementsAreErrorsWithTheirPlace) {
  Outcome out = run("%put before;\n  data x;\n%put after;\n");
  EXPECT_EQ(out.status, 1) << out.log;
  EXPECT_TRUE(contains(out.log, "DATA")) << out.log;
  EXPECT_TRUE(contains(out.log, "line 2, column 3")) << out.log;
  EXPECT_TRUE(contains(out.log, "after")) << out.log;  // the program goes on
}

// A byte-order mark, as some editors save it, made the first statement vanish without a word.
TEST_F(ProgramRunner, AByteOrderMarkAtTheStartIsSkipped) {
  const std::string bom = "\xEF\xBB\xBF";
  Outcome out = run(bom + "%let d=5;\n%put d=&d;\n");
  EXPECT_EQ(out.status, 0) << out.log;
  EXPECT_TRUE(contains(out.log, "d=5")) << out.log;
  EXPECT_FALSE(contains(out.log, "WARNING")) << out.log;

  std::filesystem::path file = dir_ / "piped.qor";
  std::ofstream(file, std::ios::binary) << bom << "%put from stdin;\n";
  Outcome piped =
      run_command(std::string(QOR_COMMAND) + " --work " + dir_.string() + " - < " + file.string() + " 2>&1");
  EXPECT_EQ(piped.status, 0) << piped.log;
  EXPECT_TRUE(contains(piped.log, "from stdin")) << piped.log;
  EXPECT_FALSE(contains(piped.log, "ERROR")) << piped.log;
}

// A statement outside a step that began with a byte no word starts with was dropped in silence.
TEST_F(ProgramRunner, AStatementThatBeginsWithAStrayByteIsAnError) {
  struct Case {
    const char* name;
    std::string program;
    const char* error;  // the one ERROR line
  };
  const Case cases[] = {
      {"hash", "%put before;\n#%put x;\n%put after;\n",
       "ERROR: The character \"#\" is not valid here. (line 2, column 1)"},
      {"letter of another script", "%put before;\n\xC3\xA9%put x;\n%put after;\n",
       "ERROR: The character \"\xC3\xA9\" (U+00E9) is not valid here: outside quotes, a program is written in ASCII. "
       "(line 2, column 1)"},
      {"mark not at the start", "%put before;\n\xEF\xBB\xBF%put x;\n%put after;\n",
       "ERROR: The character \"\xEF\xBB\xBF\" (U+FEFF) is not valid here: outside quotes, a program is written in "
       "ASCII. (line 2, column 1)"},
      {"NUL before a step",
       std::string("%put before;\n") + '\0' + "proc zep data=t;\n  activity act;\nrun;\n%put after;\n",
       "ERROR: The byte 0x00 is not valid here. (line 2, column 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome out = run(c.program);
    EXPECT_EQ(out.status, 1) << out.log;
    EXPECT_TRUE(contains(out.log, c.error)) << out.log;
    size_t errors = 0;
    for (size_t at = out.log.find("ERROR"); at != std::string::npos; at = out.log.find("ERROR", at + 1)) ++errors;
    EXPECT_EQ(errors, 1u) << out.log;
    EXPECT_FALSE(contains(out.log, "\nx\n")) << out.log;  // the statement in error is not run
    EXPECT_TRUE(contains(out.log, "before\n")) << out.log;
    EXPECT_TRUE(contains(out.log, "after\n")) << out.log;  // the program goes on
  }
}

TEST_F(ProgramRunner, ReadsTheProgramFromStandardInputAndWritesALogFile) {
  std::filesystem::path log = dir_ / "run.log";
  Outcome out =
      run_command("echo '%put from stdin;' | " + std::string(QOR_COMMAND) + " --log " + log.string() + " - 2>&1");
  EXPECT_EQ(out.status, 0) << out.log;
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(contains(text, "from stdin")) << text;
}

}  // namespace

namespace {

// A layered network of `n` activities where each activity has two or three successors in the
// next layers, written as an activity-on-node CSV file.
std::string layered_network_csv(int n) {
  std::string csv = "act,dur,succ\n";
  unsigned seed = 7;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  for (int a = 1; a <= n; ++a) {
    int successors = 2 + static_cast<int>(next() % 2);
    bool wrote = false;
    for (int k = 0; k < successors; ++k) {
      int s = a + 1 + static_cast<int>(next() % 20);
      if (s > n) continue;
      csv += 'A';  // appended: GCC 12 at -O3 warns falsely about "A" + a temporary string
      csv += std::to_string(a) + "," + std::to_string(1 + next() % 9) + ",A" + std::to_string(s) + "\n";
      wrote = true;
    }
    if (!wrote) {
      csv += 'A';
      csv += std::to_string(a) + "," + std::to_string(1 + next() % 9) + ",\n";
    }
  }
  return csv;
}

TEST_F(ProgramRunner, TheScheduleDoesNotDependOnTheMemoryFigure) {
  std::ofstream(dir_ / "net.csv") << layered_network_csv(1500);
  const std::string program =
      "proc zep data=net out=%s date='01MAR2027'd;\n"
      "  activity act; duration dur; successor succ;\n"
      "run;\n";
  auto program_for = [&](const char* out) {
    std::string text = program;
    text.replace(text.find("%s"), 2, out);
    return text;
  };
  Outcome roomy = run(program_for("roomy"));
  ASSERT_EQ(roomy.status, 0) << roomy.log;
  Outcome tight = run(program_for("tight"), "--memsize 48K");
  ASSERT_EQ(tight.status, 0) << tight.log;
  auto read = [&](const char* name) {
    std::ifstream in(dir_ / name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  std::string a = read("roomy.csv");
  EXPECT_GT(a.size(), 10000u);
  EXPECT_EQ(a, read("tight.csv"));
}

// A scratch file that cannot be made or written (a missing TMPDIR, a full disk: here the file
// size limit) ends the step with 1020 and a line naming the folder and the system's reason,
// not with an internal error; the output is not written.
TEST_F(ProgramRunner, ScratchFileFailuresAreInputOutputErrors) {
  std::ofstream(dir_ / "net.csv") << layered_network_csv(1500);
  const std::string program =
      "proc zep data=net out=sched date='01MAR2027'd;\n"
      "  activity act; duration dur; successor succ;\n"
      "run;\n"
      "%put &_QXZEP_;\n";
  std::filesystem::path scratch = dir_ / "scratch";
  std::filesystem::create_directories(scratch);
  struct Case {
    std::string environment;
    std::string reason;
  };
  std::string missing = (dir_ / "missing").string();
  for (const Case& c :
       {Case{"TMPDIR=" + missing, "could not be created in " + missing + ": No such file or directory."},
        Case{"ulimit -f 8; TMPDIR=" + scratch.string(),
             "in " + scratch.string() + " could not be written: File too large."}}) {
    SCOPED_TRACE(c.environment);
    std::ofstream(dir_ / "program.qor") << program;
    Outcome out = run_command(c.environment + " " + QOR_COMMAND + " --work " + dir_.string() + " --memsize 48K " +
                              (dir_ / "program.qor").string() + " 2>&1");
    EXPECT_EQ(out.status, 1) << out.log;
    EXPECT_TRUE(contains(out.log, "ERROR: A scratch file " + c.reason)) << out.log;
    EXPECT_TRUE(contains(out.log, "completion code 1020")) << out.log;
    EXPECT_TRUE(contains(out.log, "REASON=IO_ERROR")) << out.log;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "sched.csv"));
  }
}

// A run without a window loads none of the window system's libraries: they come with the window
// library at the first window call. The dynamic loader names every library it opens.
TEST_F(ProgramRunner, ABatchRunLoadsNoWindowLibrary) {
  std::ofstream(dir_ / "net.csv") << layered_network_csv(20);
  std::filesystem::path file = dir_ / "program.qor";
  std::ofstream(file) << "%put hello;\n"
                         "proc zep data=net out=plan date='01MAR2027'd;\n"
                         "  activity act; duration dur; successor succ;\n"
                         "run;\n";
  Outcome out = run_command("LD_DEBUG=files " + std::string(QOR_COMMAND) + " --work " + dir_.string() + " " +
                            file.string() + " 2>&1");
  ASSERT_EQ(out.status, 0) << out.log;
  EXPECT_TRUE(contains(out.log, "qorzep.so")) << out.log;
  for (const char* library : {"qorwindows.so", "libgtk-3", "libgdk-3", "libcairo", "libpango", "libfontconfig"})
    EXPECT_FALSE(contains(out.log, library)) << library;
}

// Without its window library beside it, `qor` says so and runs a window step as with no display.
TEST_F(ProgramRunner, WithoutTheWindowLibraryAWindowStepRunsWithoutADisplay) {
  std::filesystem::path command = QOR_COMMAND, bin = dir_ / "bin";
  std::filesystem::create_directories(bin);
  for (const char* file : {"qorzq.so", "qorzep.so"})
    std::filesystem::copy_file(command.parent_path() / file, bin / file);
  std::filesystem::copy_file(command, bin / "qor");
  std::ofstream(dir_ / "net.csv") << layered_network_csv(20);
  std::filesystem::path file = dir_ / "program.qor";
  std::ofstream(file) << "proc zq data=net out=plan date='01MAR2027'd;\n"
                         "  activity act; duration dur; successor succ;\n"
                         "run;\n";
  Outcome out = run_command("QOR_MODULE_PATH= " + (bin / "qor").string() + " --display headless --work " +
                            dir_.string() + " " + file.string() + " 2>&1");
  EXPECT_EQ(out.status, 0) << out.log;
  EXPECT_TRUE(contains(out.log, "The window library qorwindows.so is not found")) << out.log;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "plan.csv")) << out.log;
}

}  // namespace
