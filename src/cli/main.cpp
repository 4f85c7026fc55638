// klippvy-check: the program's file check from the command line, without a
// window. Each file gets a row, checked exactly as the window checks it, over
// the same codec catalogue; the finished rows go to standard output. With
// --info the codec dialog's texts for the row's codec go out instead, as
// "Codec-info..." shows them.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "build_config.h"
#include "catalogue/codec_catalogue.h"
#include "catalogue/codec_list.h"
#include "cli/check_host.h"
#include "cli/lazy_catalogue.h"
#include "cli/inputs.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/parallel_check.h"
#include "cli/progress.h"
#include "cli/use_noticing_lookup.h"
#include "info/codec_info_texts.h"
#include "inspect/file_check.h"
#include "inspect/film_info.h"
#include "platform/base/error.h"
#include "platform/base/file_stream.h"
#include "platform/system/system.h"

namespace {

// The codec dialog's texts, in the order the dialog shows them.
struct InfoText {
    const char* name;
    std::string CodecInfoTexts::*text;
};
const InfoText kInfoTexts[] = {
    {"Fil", &CodecInfoTexts::film},
    {"Codec", &CodecInfoTexts::codec},
    {"Status", &CodecInfoTexts::status},
    {"Version", &CodecInfoTexts::version},
    {"Hemsida", &CodecInfoTexts::homepage},
    {"Ljudströmmar", &CodecInfoTexts::audioStreams},
    {"Frames", &CodecInfoTexts::frames},
    {"LjudCodec", &CodecInfoTexts::audioCodec},
};

// A dialog text without the label that the dialog's own text may begin
// with (the version reads " Version: 1.3.7.0"): the line gives the label.
std::string withoutOwnLabel(const std::string& text, const std::string& label)
{
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text.compare(start, label.size() + 1, label + ":") != 0)
        return text;
    start = text.find_first_not_of(' ', start + label.size() + 1);
    return start == std::string::npos ? std::string() : text.substr(start);
}

void writeCodecInfo(const CodecInfoTexts& dialog)
{
    for (const InfoText& t : kInfoTexts)
        std::cout << t.name << ": " << cli::oneLine(withoutOwnLabel(dialog.*t.text, t.name)) << "\n";
}

std::vector<std::string> rowTexts(const FilmRow& row)
{
    std::vector<std::string> texts{row.caption};
    texts.insert(texts.end(), row.subItems.begin(), row.subItems.end());
    return texts;
}

// Whether everything written to standard output got there (a full disc, a
// closed pipe): results that were lost must not end in a status of success.
bool outputWritten()
{
    std::cout.flush();
    if (std::cout)
        return true;
    cli::writeMessage("kunde inte skriva på standard output");
    return false;
}

// The description of the JSON format where the installation that the
// program runs from keeps it, or where an installation puts it. Windows
// keeps it beside the program, as the package does.
std::string jsonDocument()
{
    const bool windows = platform::pathSeparator() == '\\';
    const std::string beside =
        windows ? platform::executableDirectory() + "klippvy-check-json.md"
                : platform::executableDirectory() + KLIPPVY_DOCS_FROM_PROGRAMS + platform::pathSeparator() +
                      "klippvy-check-json.md";
    const std::string found = platform::findFileIgnoringCase(beside);
    if (found.empty() && windows)
        return "klippvy-check-json.md bredvid programfilen";
    if (found.empty())
        return "share/doc/klippvy/klippvy-check-json.md i\n                        installationen";
    const std::u8string normal = std::filesystem::path(std::u8string(found.begin(), found.end())).lexically_normal().u8string();
    return std::string(normal.begin(), normal.end());
}

int usageError(const std::string& error)
{
    cli::writeMessage(error);
    cli::writeMessage(cli::usageLine());
    cli::writeMessage("Mer hjälp: klippvy-check --help");
    return 2;
}

// The codec list must be a file that can be read: the catalogue would
// otherwise be empty without a word (a pipe such as <(...) is not read).
std::string unreadableCodecList(const std::string& file)
{
    try {
        platform::FileStream stream(file);
        char byte = 0;
        stream.read(&byte, 1);
    } catch (const platform::Error& e) {
        return e.what();
    }
    return {};
}

// The checker's own error boundary, where the window has its general error
// display: an error is told on standard error and the step counts as failed.
bool tellingErrors(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        cli::writeMessage(cli::errorText(e));
        return false;
    }
}

// One file's row on standard output, as text or as the JSON document's next
// object, in one write; false when it could not be written (a closed pipe,
// a full disc), which ends the batch.
bool writeRow(bool json, std::size_t i, const FilmRow& row, const TFilmInfo& info, const std::string& error)
{
    const std::vector<std::string> texts = rowTexts(row);
    std::string out;
    if (json) {
        out = (i == 0 ? "\n" : ",\n") + cli::jsonFile(texts, info, error);
    } else {
        for (std::size_t k = 0; k < texts.size(); ++k)
            out += (k == 0 ? "" : "\t") + cli::oneLine(texts[k]);
        out += "\n";
    }
    std::cout.flush();
    if (std::cout && !platform::writeStandardOutput(out))
        std::cout.setstate(std::ios::badbit);
    return static_cast<bool>(std::cout);
}

// What the catalogue's build told, where the window would have shown it
// at its start: before anything of the first file that needed it.
void writeCatalogueReport(const cli::Options& options, const cli::LazyCatalogue& catalogue,
                          cli::ProgressLine& progress)
{
    cli::LazyCatalogue::Report report;
    if (!catalogue.takeReport(report))
        return;
    progress.erase();
    for (const auto& [text, caption] : report.notices)
        cli::writeNotice(text, caption, options.quiet);
    if (!report.error.empty())
        cli::writeMessage(report.error);
}

// The batch on several threads. The rows, messages and errors come out as
// the one-by-one check gives them, in the same order.
bool checkInParallel(const cli::Options& options, const std::vector<std::string>& files,
                     const cli::LazyCatalogue& codecs, int threads, cli::ProgressLine& progress)
{
    bool allRead = true;
    std::size_t shown = files.size();
    cli::ParallelJobs jobs;
    jobs.threads = threads;
    jobs.wholeFile = !options.noLength;
    jobs.containers = !options.noContainers;
    jobs.progress = [&](std::size_t i, int percent) {
        if (shown != i)
            progress.start(files[shown = i], i + 1, files.size());
        progress.update(percent);
    };
    jobs.done = [&](std::size_t i, cli::FileCheck& k) {
        progress.erase();
        if (k.usedCodecs)
            writeCatalogueReport(options, codecs, progress);
        for (const auto& [text, caption] : k.messages)
            cli::writeNotice(text, caption, options.quiet);
        if (!k.error.empty()) {
            cli::writeMessage(k.error);
            allRead = false;
        }
        return writeRow(options.json, i, k.row, k.info, k.error);
    };
    // Memory that ran out even for the calling thread's own check ends the
    // batch with a message, told without memory.
    try {
        cli::checkInParallel(files, codecs, jobs);
    } catch (const std::bad_alloc&) {
        progress.erase();
        cli::writeOutOfMemory();
        allRead = false;
    }
    return allRead;
}

} // namespace

int main(int argc, char** argv)
{
    platform::useUtf8CommandLine(argc, argv);
    // Standard output buffered even where it is a console or a device, and
    // flushed after each row: unbuffered, the C runtime of Windows writes
    // it a character at a time, each write with a query of the console.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    cli::Options options;
    if (auto error = cli::parse(std::vector<std::string>(argv + 1, argv + argc), options))
        return usageError(*error);
    if (options.help) {
        std::cout << cli::helpText(jsonDocument());
        return outputWritten() ? 0 : 1;
    }
    if (options.version) {
        std::cout << "klippvy-check " KLIPPVY_VERSION "\n";
        return outputWritten() ? 0 : 1;
    }

    std::string codecList;
    if (options.codecs) {
        codecList = *options.codecs;
        if (const std::string error = unreadableCodecList(codecList); !error.empty())
            return usageError(error);
    } else {
        codecList = findCodecList();
        if (codecList.empty()) {
            cli::writeMessage(codecListMissingText());
            return 2;
        }
    }

    const cli::Inputs in = cli::filesToCheck(options);
    if (in.listUnread)
        return 2;
    const std::vector<std::string>& files = in.files;

    cli::ProgressLine progress(!options.quiet && cli::progressLineWanted());

    // The catalogue is built when a film first needs a codec's name; its
    // errors are told as the window tells them, and the checker goes on with
    // what was built; the rows may then lack names, so the status is not one
    // of success. --info needs it, and the drivers' folder, from the start.
    const cli::LazyCatalogue catalogue(codecList);
    std::string driverFolder;
    bool allRead = !in.folderUnread && !in.patternUnmatched;
    if (options.info) {
        allRead = tellingErrors([&] { driverFolder = driverDirectory(); }) && allRead;
        (void)catalogue.catalogue();
        writeCatalogueReport(options, catalogue, progress);
    }
    const cli::UseNoticingLookup codecs(catalogue,
                                        [&] { writeCatalogueReport(options, catalogue, progress); });
    // The codec dialog's texts, carried from film to film as the dialog's
    // labels are.
    CodecInfoTexts dialog;

    int infoWritten = 0;
    if (options.json)
        std::cout << cli::jsonStart();
    // -j 1 and --info check one file after the other.
    const int threads = options.jobs > 0 ? options.jobs : static_cast<int>(platform::defaultCheckWorkers());
    const bool parallel = threads > 1 && files.size() > 1 && !options.info;
    if (parallel && !checkInParallel(options, files, catalogue, threads, progress))
        allRead = false;
    for (std::size_t i = 0; !parallel && i < files.size(); ++i) {
        FilmRow row;
        TFilmInfo info;
        std::string error;
        progress.start(files[i], i + 1, files.size());
        cli::CheckerHost host(progress, !options.noLength, options.quiet, !options.noContainers);
        // The checker's own dispatch boundary: the error is told like the
        // window's error display tells it, and kept for the JSON row.
        try {
            checkFile(files[i], row, info, codecs, host);
        } catch (const std::exception& e) {
            error = cli::errorText(e);
            progress.erase();
            cli::writeMessage(error);
            allRead = false;
        }
        progress.erase();

        if (options.info) {
            // What "Codec-info..." shows for the row; without an entry the
            // command itself says "Ingen CODEC-info funnen!". Here that is
            // an error, status 1, with the film and its codec text.
            const TCodec* entry =
                entryNamed(catalogue.catalogue().entries, catalogue.catalogue().count, row.subItems[1]);
            if (!entry) {
                if (error.empty())
                    cli::writeMessage(files[i] + ": Ingen CODEC-info funnen! \"" + row.subItems[1] +
                                      "\" finns inte i codec-katalogen");
                allRead = false;
                continue;
            }
            if (!tellingErrors([&] {
                    setDriverTexts(dialog, row.caption, *entry, driverFolder);
                    setFilmTexts(dialog, row.caption, codecs, !options.noContainers);
                }))
                allRead = false;
            std::cout << (infoWritten++ == 0 ? "" : "\n");
            writeCodecInfo(dialog);
            std::cout.flush();
            if (!std::cout)
                break;
            continue;
        }

        if (!writeRow(options.json, i, row, info, error))
            break;
    }
    if (options.json && std::cout)
        std::cout << "\n" << cli::jsonEnd();

    if (!outputWritten())
        return 1;
    return allRead && catalogue.whole() ? 0 : 1;
}
