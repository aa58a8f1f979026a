// Replays the fuzzers' regression corpus (fuzz/corpus/<fuzzer>/: the seeds
// and every input that ever crashed or hung a fuzzer) through the fuzzers'
// own entry functions, without libFuzzer, so CI sees a finding come back.

#include "fuzz_inputs.h"
#include "robustness_support.h"

#include <chrono>
#include <functional>

namespace {

struct CorpusInput {
    std::string fuzzer;
    std::string file;
};

void PrintTo(const CorpusInput &input, std::ostream *os)
{
    *os << input.fuzzer << '/' << input.file;
}

const QString corpusDir = QStringLiteral(LUMARVO_SOURCE_DIR "/fuzz/corpus");

std::vector<CorpusInput> regressionCorpus()
{
    std::vector<CorpusInput> inputs;
    for (const char *fuzzer : { "picture_loader", "wmf", "emf" }) {
        const QStringList files
            = QDir(corpusDir + u'/' + QLatin1String(fuzzer)).entryList(QDir::Files, QDir::Name);
        for (const QString &file : files)
            inputs.push_back({ fuzzer, file.toStdString() });
    }
    return inputs;
}

std::function<fuzzing::Outcome(const QByteArray &)> entryOf(const std::string &fuzzer)
{
    if (fuzzer == "wmf")
        return fuzzing::renderWmf;
    if (fuzzer == "emf")
        return fuzzing::renderEmf;
    return fuzzing::decodeAnyPicture;
}

class RegressionInput : public testing::TestWithParam<CorpusInput> { };

// A crash or a sanitizer report ends the test binary; a hang is caught by
// the guards below, well before CTest's own timeout.
TEST_P(RegressionInput, GivesAPictureOrACleanRefusal)
{
    const CorpusInput &input = GetParam();
    const QByteArray data = robustness::readWholeFile(
        corpusDir + u'/' + QString::fromStdString(input.fuzzer + '/' + input.file));
    const auto start = std::chrono::steady_clock::now();
    const robustness::HangGuard guard(30, input.fuzzer + '/' + input.file);
    const fuzzing::Outcome outcome = entryOf(input.fuzzer)(data);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    if (input.fuzzer == "picture_loader") {
        EXPECT_NE(outcome, fuzzing::Outcome::EmptyPicture) << "a picture without pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(FuzzCorpus, RegressionInput, testing::ValuesIn(regressionCorpus()),
    [](const testing::TestParamInfo<CorpusInput> &info) {
        return robustness::testNameOf(info.param.fuzzer + '_' + info.param.file);
    });

} // namespace
