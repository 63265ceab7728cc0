// Google Benchmark of one OK press on ten letter grades through the real window, from the Enter key event until
// the new texts are painted and flushed to the display. Run it on a desktop of its own; after ./test:
//   tools/desktop-session build/test/bench/response/response_bench
// With an assistive tool listening (bench/session-setups says how to start one), Qt's accessibility bridge may hold
// a key until the tool's registry has answered, so each press is waited for until OK has written the GPA.
#include "ui/accessibility/application.h"
#include "ui/application_set_up.h"
#include "ui/form1.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <array>

namespace {

constexpr std::array<const char *, 10> letters{"A+", "A", "B+", "B", "B-", "C+", "C", "D", "F", "a"};

QLineEdit *box(Form1 &form, const QString &name)
{
    return form.findChild<QLineEdit *>(name);
}

// Types the ten letters and hours anew, since OK replaces the letters by their grade points, and paints.
void fillSheet(Form1 &form)
{
    for (int n = 1; n <= rowCount; ++n) {
        box(form, QStringLiteral("tbx%1").arg(n))->setText(QString::fromLatin1(letters[n - 1]));
        box(form, QStringLiteral("c%1").arg(n))->setText(QString::number(n % 9 + 1));
    }
    QApplication::processEvents();
}

void BM_OkOnTenLetterGrades(benchmark::State &run)
{
    const ApplicationSetUp setUp;
    Form1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        run.SkipWithError("the window was not shown");
        return;
    }
    QLineEdit *focus = box(form, QStringLiteral("c10"));
    QLineEdit *gpa = box(form, QStringLiteral("tbx_gpa"));
    focus->setFocus();
    // What the shown window set going settles first: with an assistive tool listening, Qt's bridge coming on and
    // the first questions of the tool and its registry.
    for (QDeadlineTimer settle(1000); !settle.hasExpired();) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    for (auto _ : run) {
        run.PauseTiming();
        fillSheet(form);
        gpa->clear();
        run.ResumeTiming();
        QTest::keyClick(focus, Qt::Key_Return);
        // A key that Qt holds for the accessibility registry reaches the window once the answer is back.
        for (QDeadlineTimer deadline(5000); gpa->text().isEmpty() && !deadline.hasExpired();) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        QApplication::processEvents(); // the repaint of every changed box, flushed to the display
        if (gpa->text().isEmpty()) {
            run.SkipWithError("OK wrote no GPA");
            return;
        }
    }
}
BENCHMARK(BM_OkOnTenLetterGrades)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char *argv[])
{
    Application app(argc, argv); // the program's own, which passes keys as the program does
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
