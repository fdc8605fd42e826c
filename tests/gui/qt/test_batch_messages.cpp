// The messages of a batch start as dravowin composes it: a storage file
// handed to the shell at start-up runs through the real parameter window,
// its OK check, the run dialog and the real engine library with the
// native plug-in, and every message reaches a real message box (the
// string table and the box port of the program). What each box says is
// read from the box. The messages must name what is wrong: the input file
// that does not exist, the key, sum, reconstruction or selection item
// beyond the record length, the file and record of a line longer than the
// record length, the sum field whose data is not a number, the record
// without the sum field. Each box is rendered (render.h).
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "gui/qt/definition_dialogs.h"
#include "gui/qt/param_window.h"
#include "gui/qt/qt_services.h"
#include "gui/run/engine.h"
#include "render.h"
#include "shell_fixture.h"

namespace test_batch_messages {
namespace {

std::string storage(const std::string& inputs, const std::string& output, const std::string& keys,
                    const std::string& length, const std::string& sum, const std::string& recon,
                    const std::string& select) {
  return "[Dravomat]\r\nSaveAtEnd=No\r\nProc=Sort\r\nMemorySize=\r\nFieldPosition=Byte\r\nFieldSeparator=\r\n"
         "RecordSeparator=CRLF\r\nEqualKey=None\r\nOrder=Ascend\r\nLowerAsUpper=No\r\nDictionaryOrder=No\r\n"
         "IgnoreFirstBlank=No\r\nIgnoreCtrlCode=No\r\nCompareAsArith=No\r\nAvailWideChar=No\r\nCdmode=ASCII\r\n"
         "[Sort]\r\nInputFiles=" +
         inputs + "\r\nOutputFile=" + output + "\r\nKeys=" + keys +
         "\r\nInputFileFormat=Text\r\nOutputFileFormat=Text\r\nRecordLength=" + length +
         "\r\nQuellanIdx=\r\nSelect=" + select + "\r\nSelectCond=" + (select.empty() ? "" : "AND") +
         "\r\nReconstruct=" + recon + "\r\nSum=" + sum + "\r\n";
}

// The program's composition over a private home: the shell, the main
// window, real parameter windows over the real engine, and messages shown
// in real boxes, each read and answered as it comes up.
struct BatchWorld : ShellWorld {
  testenv::ScopedEnv hklm{"DRAVONIX_HKLM", DVX_E2E_REGISTRY};
  testenv::ScopedEnv no_tmp1{"DRAVO_TMPDIR", nullptr};
  testenv::ScopedEnv no_tmp2{"DVDBG_TMPDIR", nullptr};
  QtMessageBoxPort box;
  StringTableMessages shown{box};
  FakeClock clock;
  StubEngine engine;
  std::vector<std::string> texts;  // what each box said
  QTimer reader;
  static inline int rendered = 0;  // boxes rendered (DVX_RENDER_DIR), over every case

  ~BatchWorld() {
    reader.stop();
    // As the program does: a parameter window ends before its shell, and
    // both before the services they were given (members of this world).
    if (window) {
      for (ParamWindow* w : window->findChildren<ParamWindow*>()) delete w;
    }
    shell.reset();
    window.reset();
  }

  bool start_batch(const std::string& file) {
    window = std::make_unique<MainWindow>(memory);
    box.set_owner(window.get());
    shell = std::make_unique<MainShell>(*window, ShellServices{shown, files, help, screen});
    window->attach(shell.get());
    window->set_param_window_factory([this](int kind, std::function<void()> on_closed) -> ParamWindowPort* {
      auto* w = new ParamWindow(kind, std::move(on_closed),
                                ParamWindowDeps{*window, window.get(), *shell,
                                                ParamServices{shown, files, help, clock}, engine});
      if (window->isVisible()) w->show();
      return w;
    });
    install_definition_dialogs(*window, *shell, shown, help);
    reader.setInterval(5);
    QObject::connect(&reader, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* b = qobject_cast<QMessageBox*>(w);
        if (!b || !b->isVisible() || b->objectName() != "ShowMessage") continue;
        // The box lets paths wrap at their separators with characters
        // that show nothing.
        QString text = b->text();
        text.remove(QChar(0x200B));
        text.remove(QChar(0x2060));
        texts.push_back(text.toStdString());
        render_window(b, QString("batch-message-%1").arg(++rendered));
        b->accept();
      }
    });
    reader.start();
    return shell->start(file, false);
  }

  // Waits (up to 30 s) for the first box.
  void wait_for_box() {
    for (int i = 0; i < 1500 && texts.empty(); ++i) QTest::qWait(20);
  }
};

struct Case {
  const char* what;
  std::string data;  // the input's contents ("" for no input file)
  const char* keys;
  const char* length;
  const char* sum;
  std::function<std::string(const std::string& input)> text;  // what the box says
  const char* recon = "";
  const char* select = "";
};

TEST(BatchMessages, EachMessageNamesWhatIsWrong) {
  const std::string read_failed = "An error was occurred while a record was being input from a file.";
  const std::string bad_length = "There is an error in the specified record length.";
  const std::string sum_note =
      "There was an illegal code in the sum field.  Or, there were no numeric at the specified place in the sum "
      "field.";
  std::string lf_lines;
  for (int i = 0; i < 40; ++i) lf_lines += "line " + std::to_string(i) + "\n";
  const Case cases[] = {
      {"an input that does not exist", "", "0.3asc", "20", "",
       [](const std::string& in) { return "The specified input file path name is invalid.\n" + in; }},
      {"a key item beyond the record length", "abc\r\n", "0.2asc 70.5asc", "60", "",
       [](const std::string&) { return std::string("The key specification 70.5asc exceeds the record length 60."); }},
      {"a sum field beyond the record length", "001 002\r\n", "0.3asc", "20", "4.3asc 18.3asc",
       [](const std::string&) { return std::string("The sum specification 18.3asc exceeds the record length 20."); }},
      {"a reconstruction field beyond the record length", "001 002\r\n", "0.3asc", "20", "",
       [](const std::string&) {
         return std::string("The reconstruction specification 18.3 exceeds the record length 20.");
       },
       "0.4 18.3"},
      {"a selection field beyond the record length", "001 002\r\n", "0.3asc", "20", "",
       [](const std::string&) {
         return std::string("The selection specification 18.3asc.eq.'abc' exceeds the record length 20.");
       },
       "", "18.3asc.eq.'abc'"},
      {"LF lines where CR LF ends a record", lf_lines, "0.3asc", "20", "",
       [&](const std::string& in) { return read_failed + "\n" + in + "\nRecord 1 is longer than the record length 20."; }},
      {"a line longer than the record length", "abc\r\ndef\r\n" + std::string(30, 'x') + "\r\n", "0.3asc", "20", "",
       [&](const std::string& in) { return bad_length + "\n" + in + "\nRecord 3 is longer than the record length 20."; }},
      {"a sum field without a number", "001 002 003\r\n001 004 0x5\r\n002 001 001\r\n", "0.3asc", "20",
       "4.3asc 8.3asc", [&](const std::string&) { return sum_note + "\nSum field: 8.3asc"; }},
      {"a record without the sum field", "001 002\r\n001\r\n001 003\r\n", "0.3asc", "20", "4.3asc",
       [](const std::string& in) {
         return "Sum processing was interrupted because a record without a sum field was input.\n" + in +
                "\nRecord 2 ends before the sum field 4.3asc.";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BatchWorld world;
    ASSERT_FALSE(world.dir.path().empty());
    const std::string in = world.dir.file("in.txt");
    if (!c.data.empty()) testenv::write_file(in, c.data);
    const std::string file = world.dir.file("batch.ini");
    testenv::write_file(file, storage(in, world.dir.file("out.txt"), c.keys, c.length, c.sum, c.recon, c.select));
    ASSERT_TRUE(world.start_batch(file));
    world.wait_for_box();
    ASSERT_FALSE(world.texts.empty()) << "no message box";
    EXPECT_EQ(world.texts.front(), c.text(in));
  }
}

}  // namespace
}  // namespace test_batch_messages
