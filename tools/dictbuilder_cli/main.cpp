// zelto_dictbuilder: writes the files the dictionary engine reads.

#include "AtomicFile.h"
#include "ConfigFileWriter.h"
#include "DictdDatabase.h"
#include "FreeDictImporter.h"
#include "HunspellStemmer.h"
#include "MoCatalog.h"
#include "ModelTrainer.h"
#include "RecordEncoder.h"
#include "StemsImporter.h"
#include "StoreWriter.h"
#include "TrainingCorpus.h"
#include "WfaWriter.h"
#include "ZeltoKeys.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Printed by main for --help, -h and help. This text and the option lists the commands hand to
// parseArguments are separate copies, so an option added or renamed in one has to be changed in
// the other as well. The defaults 1500, 60000 and 10 quoted here likewise repeat values set in
// commandStore and commandCorpus.
const char kUsage[] =
    "Usage: zelto_dictbuilder <command> [options] [input]\n"
    "\n"
    "Writes the files the Zelto dictionary engine reads. Input files are UTF-8\n"
    "text, one item per line, fields separated by a tab; in fields, \\t, \\n and\n"
    "\\\\ stand for a tab, a line feed and a backslash. \"-\" or no input reads\n"
    "standard input. Empty lines and lines starting with '#' are skipped.\n"
    "\n"
    "Commands:\n"
    "  store      a dictionary store (.tcb, .zel or .epub)\n"
    "      --out FILE            the store to write; the container follows its\n"
    "                            extension unless --container is given\n"
    "      --dir DIR --name NAME instead of --out: DIR/NAME.<ext>, or with\n"
    "      [--md5-name]          --md5-name DIR/<md5 of NAME>.<ext>\n"
    "      --container C         tcb, zel or epub\n"
    "      --key KEY             content key for enciphered records (default:\n"
    "                            the application's built-in content key)\n"
    "      --encoding E          default record encoding: stored, deflate\n"
    "                            (marker 2), deflate3 (marker 3) or base64\n"
    "                            (default: deflate)\n"
    "      --preset FILE         preset compression dictionary (stored in the\n"
    "                            reserved record; no NUL bytes)\n"
    "      --revision TEXT       the revision record, e.g. \"Rev: 2013-05\"\n"
    "      --epub-prefix-size N  bytes before the marker in an .epub file\n"
    "                            (default 1500); the marker must lie within one\n"
    "                            1024-byte block\n"
    "    input lines: KEY<TAB>VALUE[<TAB>ENCODING]; ENCODING \"raw\" stores\n"
    "    VALUE exactly as given. Alternatives are records whose key is\n"
    "    \"alter::<combination>\" and whose value joins them with \"||\".\n"
    "\n"
    "  config     an enciphered configuration file (dictionaries.cfg,\n"
    "             settings.cfg) from its XML\n"
    "      --out FILE            the file to write\n"
    "      --key KEY             cipher key (default: the engine's built-in\n"
    "                            configuration key)\n"
    "      --wrap N              break the Base64 text into lines of N characters\n"
    "      --crlf                CR LF line ends\n"
    "    input: the XML document\n"
    "\n"
    "  wfa        a stemming automaton\n"
    "      --out FILE            the .wfa file to write\n"
    "      --lemmas              input lines are FORM<TAB>LEMMA<TAB>GRAMMAR and the\n"
    "                            codes are derived; otherwise FORM<TAB>CODE, CODE\n"
    "                            being a compressed lemma code such as _1.N\n"
    "\n"
    "  freedict   a text2html dictionary store from a FreeDict dictionary in\n"
    "             dictd form: one record per headword (its senses as numbered\n"
    "             lines), \"alter::\" records for its other spellings (letter\n"
    "             case, accents, the index's spelling), the revision record\n"
    "      --index FILE          the dictd .index file\n"
    "      --dict FILE           the data file, .dict or dictzip .dict.dz\n"
    "      --out FILE            the store to write (.tcb, .zel or .epub)\n"
    "      --key KEY             content key (default: the built-in one)\n"
    "      --encoding E          record encoding as for store (default: deflate)\n"
    "\n"
    "  stems      a stemming automaton from word forms and a Hunspell dictionary\n"
    "             that gives their lemmas (stems)\n"
    "      --aff FILE --dic FILE the Hunspell dictionary (UTF-8)\n"
    "      --out FILE            the .wfa file to write\n"
    "      --max-pairs N         stop after N (form, lemma) pairs (default\n"
    "                            1500000), taking forms in byte order\n"
    "    input: one word form per line, e.g. the output of Hunspell's unmunch;\n"
    "    forms with capitals, digits, marks or characters from U+0800 on are\n"
    "    left out, and so are lemmas equal to their form\n"
    "\n"
    "  corpus     plain training text for a language model\n"
    "      --out FILE            the text file to write\n"
    "      --originals           take the original (untranslated) texts of\n"
    "                            the catalogs instead of their translations\n"
    "      --max-words N         words taken from each word list (default 60000)\n"
    "      --words-per-line N    words per line made of a word list (default 10)\n"
    "    inputs: gettext catalogs (*.mo) and word lists (one word per line)\n"
    "\n"
    "  model      the two tables of a language model (language detection),\n"
    "             trained on plain text in that language\n"
    "      --lang CODE           the language code, e.g. es\n"
    "      --out DIR             the models folder; the tables go to\n"
    "                            DIR/tcb/<md5 of CODE.init>.tcb and\n"
    "                            DIR/tcb/<md5 of CODE.transition>.tcb\n"
    "      --floor N             lowest natural-log probability stored\n"
    "                            (default -8)\n"
    "    input: UTF-8 text, taken whole (lines and all)\n"
    "\n"
    "  --help     this text\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written or an\n"
    "input line is bad, 2 on a usage error.\n";

// The result of parseArguments: options maps a name without its leading dashes to its value, or to
// "1" for a flag, and inputs keeps the remaining arguments in command-line order. After parsing,
// an option that was not given has no entry, which count() can tell from an entry with an empty
// value.
struct Arguments
{
    std::map<std::string, std::string> options;
    std::vector<std::string> inputs;
};

// For mistakes in the command line: status 2 and a pointer to the help text, where failure returns
// 1. Both write to standard error, because standard output carries results such as the path of the
// store.
int usageError(const std::string& message)
{
    std::cerr << "zelto_dictbuilder: " << message << "\nTry 'zelto_dictbuilder --help'.\n";
    return 2;
}

// Status 1 with no pointer to the help text, for a command line that was understood but whose work
// was stopped by a file, an input line or an exception.
int failure(const std::string& message)
{
    std::cerr << "zelto_dictbuilder: " << message << "\n";
    return 1;
}

// Options taking a value, and flags, per command.
bool parseArguments(int argc, char** argv, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flags, Arguments& args, std::string& error,
                    size_t maxInputs = 1)
{
    // Starts at 2 because argv[0] is the program and argv[1] the command, which main has already
    // looked at. An option given twice keeps its last value.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Whatever fails this test becomes an input: "-", which readInput takes for standard
        // input, single-dash words such as "-o", and a bare "--", which the size check keeps out
        // of the options.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const std::string name = arg.substr(2);
            bool known = false;
            for (const std::string& v : valued) {
                if (v == name) {
                    // The next argument is taken as the value whatever it looks like, so "--out
                    // --crlf" makes "--crlf" the value of out. Stepping i in the assignment keeps
                    // the value from being parsed again as an argument of its own.
                    if (i + 1 >= argc) {
                        error = "option --" + name + " needs a value";
                        return false;
                    }
                    args.options[name] = argv[++i];
                    known = true;
                }
            }
            for (const std::string& f : flags) {
                if (f == name) {
                    args.options[name] = "1";
                    known = true;
                }
            }
            if (!known) {
                error = "unknown option " + arg;
                return false;
            }
        } else {
            args.inputs.push_back(arg);
        }
    }
    // The limit differs by command: freedict passes 0 because its files are named by options,
    // corpus passes the largest size_t, which in effect lifts the limit, and the others keep the
    // default of 1.
    if (args.inputs.size() > maxInputs) {
        error = maxInputs == 0 ? "no input file is taken" : "only one input file may be given";
        return false;
    }
    return true;
}

// Reads the first input, or standard input when there is none or it is "-", to its end in one go.
// Files are opened in binary mode so that their bytes arrive unchanged; a CR at a line end is
// removed later, in records. An empty file is no error and gives an empty text. On failure text is
// left as it was.
bool readInput(const Arguments& args, std::string& text, std::string& error)
{
    const std::string name = args.inputs.empty() ? "-" : args.inputs.front();
    std::stringstream buffer;
    if (name == "-") {
        buffer << std::cin.rdbuf();
    } else {
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            error = "cannot read " + name;
            return false;
        }
        buffer << in.rdbuf();
    }
    text = buffer.str();
    return true;
}

// Scans from left to right and consumes a backslash together with the character after it, so an
// escaped backslash cannot begin another escape: two backslashes and a t become one backslash and
// a t, not a backslash and a tab. Unknown pairs such as \x and a lone backslash at the end of the
// field are kept as they stand.
std::string unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[i + 1];
            if (next == 't' || next == 'n' || next == '\\') {
                out.push_back(next == 't' ? '\t' : next == 'n' ? '\n' : '\\');
                ++i;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// The input's lines split into unescaped fields; skips empty and comment lines.
std::vector<std::pair<size_t, std::vector<std::string>>> records(const std::string& text)
{
    // Pairs the fields of a line with its number, counted from 1, which the commands put into
    // their error messages.
    std::vector<std::pair<size_t, std::vector<std::string>>> result;
    std::istringstream in(text);
    std::string line;
    size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline splits at LF only. In a CR LF file the CR would otherwise end up in the last
        // field, and a blank line would not count as empty.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            // The line is split before its fields are unescaped, so an escaped tab stays inside
            // its field. Neighbouring or trailing tabs give empty fields: a line of "a", tab, "b",
            // tab has the three fields "a", "b" and "".
            fields.push_back(unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        result.emplace_back(number, fields);
    }
    return result;
}

// Accepts digits only, without sign or space, and at most nine of them. The value therefore stays
// at or below 999999999 and stoul cannot overflow, even with a 32-bit unsigned long. On refusal
// value is untouched, so callers can load it with a default first. Zero passes; callers that
// cannot use it test for it themselves.
bool parseCount(const std::string& text, size_t& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
        return false;
    }
    value = static_cast<size_t>(std::stoul(text));
    return true;
}

// Settles the whole command line first and then reads the input, so a usage error or an unreadable
// input ends the command before a StoreWriter exists. Key, prefix, preset and revision reach the
// writer ahead of the records, and finish comes last. The path is printed only after finish has
// succeeded; with --dir and --name this tells the caller which file name was built.
int commandStore(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, {"out", "dir", "name", "container", "key", "encoding", "preset", "revision",
                                     "epub-prefix-size"},
                        {"md5-name"}, args, error)) {
        return usageError(error);
    }
    // An absent option and an empty value both come back as an empty string, so an empty
    // --container counts as not given. Where the two must be told apart, args.options.count is
    // asked instead.
    auto option = [&](const std::string& name) {
        auto it = args.options.find(name);
        return it == args.options.end() ? std::string() : it->second;
    };

    // This first value does not decide anything: each path that gets as far as the writer has
    // passed a successful containerFromName, for --container or for the extension of --out.
    StoreContainer container = StoreContainer::Zel;
    const bool hasContainer = !option("container").empty();
    if (hasContainer && !StoreWriter::containerFromName(option("container"), container)) {
        return usageError("unknown container " + option("container") + " (tcb, zel or epub)");
    }
    std::string out = option("out");
    if (!out.empty()) {
        if (!option("dir").empty() || !option("name").empty() || !option("md5-name").empty()) {
            return usageError("give either --out or --dir and --name");
        }
        // An explicit --container wins over the extension. Without it the text after the last dot
        // has to name a container, so "dicts/es.zel" is looked up as "zel".
        if (!hasContainer) {
            const size_t dot = out.rfind('.');
            if (dot == std::string::npos || !StoreWriter::containerFromName(out.substr(dot + 1), container)) {
                return usageError("cannot tell the container from " + out + "; give --container");
            }
        }
    } else {
        // With no file name there is no extension to go by, so --container is required here and is
        // passed to fileName. The value "1" that parseArguments stores for --md5-name is what
        // makes the last argument true.
        if (option("dir").empty() || option("name").empty() || !hasContainer) {
            return usageError("store needs --out, or --dir, --name and --container");
        }
        out = option("dir") + "/" + StoreWriter::fileName(option("name"), container, !option("md5-name").empty());
    }

    RecordEncoding defaultEncoding = RecordEncoding::Compressed;
    if (!option("encoding").empty() && !RecordEncoder::fromName(option("encoding"), defaultEncoding)) {
        return usageError("unknown encoding " + option("encoding"));
    }
    size_t prefixSize = 1500;
    if (!option("epub-prefix-size").empty()) {
        if (!parseCount(option("epub-prefix-size"), prefixSize)) {
            return usageError("bad --epub-prefix-size " + option("epub-prefix-size"));
        }
        // Leaves 14 bytes for the marker between the end of the prefix and the end of its
        // 1024-byte block. The default 1500 has the remainder 476 and passes; 1010 is the highest
        // remainder accepted, since 1010 + 14 = 1024, and 1011 is refused. The check applies
        // whatever the container is.
        if (prefixSize % 1024 > 1024 - 14) {
            return usageError("with that prefix the marker would cross a 1024-byte block boundary");
        }
    }

    std::string input;
    if (!readInput(args, input, error)) {
        return failure(error);
    }

    StoreWriter writer(out, container);
    if (!writer.isOpen()) {
        return failure(writer.error());
    }
    // count decides here, so a --key with an empty value is passed on as given and is not replaced
    // by the built-in key.
    writer.setContentKey(args.options.count("key") ? option("key") : std::string(ZeltoKeys::contentKey));
    std::string prefix = "PK\x03\x04mimetypeapplication/epub+zip\n";
    // Makes the prefix exactly prefixSize bytes long: dots fill it up, and a size below the length
    // of the opening text cuts that text short.
    prefix.resize(prefixSize, '.');
    writer.setEpubPrefix(prefix);

    // The preset is handed over whole, read in binary mode, before the revision and the first
    // record are put. The writer can refuse it, and the command then ends with the writer's own
    // message.
    if (!option("preset").empty()) {
        std::ifstream in(option("preset"), std::ios::binary);
        if (!in) {
            return failure("cannot read " + option("preset"));
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        if (!writer.setPresetDictionary(buffer.str())) {
            return failure(writer.error());
        }
    }
    if (args.options.count("revision") && !writer.putRevision(option("revision"))) {
        return failure(writer.error());
    }

    for (const auto& record : records(input)) {
        const std::vector<std::string>& fields = record.second;
        const std::string where = "line " + std::to_string(record.first) + ": ";
        // The key must not be empty, but the value may be: a key followed by a tab and nothing
        // else gives two fields and is accepted at this point.
        if (fields.size() < 2 || fields.size() > 3 || fields[0].empty()) {
            return failure(where + "expected KEY<TAB>VALUE[<TAB>ENCODING]");
        }
        bool stored = false;
        if (fields.size() == 3 && fields[2] == "raw") {
            stored = writer.putRaw(fields[0], fields[1]);
        } else {
            // Starts from the default for each line, so an ENCODING field affects its own record
            // only. "raw" is handled before this because it selects another writer call, putRaw,
            // instead of an encoding.
            RecordEncoding encoding = defaultEncoding;
            if (fields.size() == 3 && !RecordEncoder::fromName(fields[2], encoding)) {
                return failure(where + "unknown encoding " + fields[2]);
            }
            stored = writer.putRecord(fields[0], fields[1], encoding);
        }
        if (!stored) {
            return failure(where + writer.error());
        }
    }
    if (!writer.finish()) {
        return failure(writer.error());
    }
    std::cout << out << "\n";
    return 0;
}

// Passes the input on whole instead of through records, since it is one XML document in which
// tabs, backslashes and lines starting with '#' have to stay as they are. Nothing is printed on
// success.
int commandConfig(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, {"out", "key", "wrap"}, {"crlf"}, args, error)) {
        return usageError(error);
    }
    if (!args.options.count("out")) {
        return usageError("config needs --out");
    }
    ConfigFileLayout layout;
    layout.crlf = args.options.count("crlf") > 0;
    // parseCount writes straight into the layout, so without --wrap the struct's own default line
    // width stays in force. Zero is a valid count for parseCount and is therefore refused
    // separately.
    if (args.options.count("wrap") && (!parseCount(args.options["wrap"], layout.lineWidth) || layout.lineWidth == 0)) {
        return usageError("bad --wrap " + args.options["wrap"]);
    }
    std::string xml;
    if (!readInput(args, xml, error)) {
        return failure(error);
    }
    const std::string key = args.options.count("key") ? args.options["key"] : ConfigFileWriter::configurationKey();
    if (!ConfigFileWriter::write(args.options["out"], xml, error, key, layout)) {
        return failure(error);
    }
    return 0;
}

// Gathers the forms and codes in the writer and calls write only when each input line has been
// accepted, so one bad line ends the command before write is reached. The two input formats differ
// only in where the code comes from; both go through the same add call.
int commandWfa(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, {"out"}, {"lemmas"}, args, error)) {
        return usageError(error);
    }
    if (!args.options.count("out")) {
        return usageError("wfa needs --out");
    }
    const bool lemmas = args.options.count("lemmas") > 0;
    std::string input;
    if (!readInput(args, input, error)) {
        return failure(error);
    }
    WfaWriter writer;
    for (const auto& record : records(input)) {
        const std::vector<std::string>& fields = record.second;
        const std::string where = "line " + std::to_string(record.first) + ": ";
        std::string code;
        if (lemmas) {
            if (fields.size() != 3) {
                return failure(where + "expected FORM<TAB>LEMMA<TAB>GRAMMAR");
            }
            // codeFor reports a form it cannot handle by throwing. Catching that here, and not in
            // main, lets the message name the input line.
            try {
                code = WfaWriter::codeFor(fields[0], fields[1], fields[2]);
            } catch (const std::exception& e) {
                return failure(where + e.what());
            }
        } else {
            if (fields.size() != 2) {
                return failure(where + "expected FORM<TAB>CODE");
            }
            code = fields[1];
        }
        if (!writer.add(fields[0], code, error)) {
            return failure(where + error);
        }
    }
    if (!writer.write(args.options["out"], error)) {
        return failure(error);
    }
    return 0;
}

// Uses find because args is const, and because operator[] would add an entry for a missing name,
// after which count could no longer tell that the option was not given.
std::string optionOf(const Arguments& args, const std::string& name)
{
    auto it = args.options.find(name);
    return it == args.options.end() ? std::string() : it->second;
}

// The importer collects the headwords and alternative spellings of the whole database in memory.
// The store is opened only when there is at least one record, so a dictionary without translations
// ends the command before that. There is no --container here, so the extension of --out must name
// the container.
int commandFreedict(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, {"index", "dict", "out", "key", "encoding"}, {}, args, error, 0)) {
        return usageError(error);
    }
    const std::string out = optionOf(args, "out");
    if (optionOf(args, "index").empty() || optionOf(args, "dict").empty() || out.empty()) {
        return usageError("freedict needs --index, --dict and --out");
    }
    StoreContainer container = StoreContainer::Zel;
    const size_t dot = out.rfind('.');
    if (dot == std::string::npos || !StoreWriter::containerFromName(out.substr(dot + 1), container)) {
        return usageError("cannot tell the container from " + out + " (.tcb, .zel or .epub)");
    }
    RecordEncoding encoding = RecordEncoding::Compressed;
    if (!optionOf(args, "encoding").empty() && !RecordEncoder::fromName(optionOf(args, "encoding"), encoding)) {
        return usageError("unknown encoding " + optionOf(args, "encoding"));
    }

    DictdDatabase database;
    if (!database.open(optionOf(args, "index"), optionOf(args, "dict"), error)) {
        return failure(error);
    }
    FreeDictImporter importer;
    importer.addAll(database);
    if (importer.records().empty()) {
        return failure(optionOf(args, "index") + ": no article with a translation");
    }

    StoreWriter writer(out, container);
    if (!writer.isOpen()) {
        return failure(writer.error());
    }
    writer.setContentKey(args.options.count("key") ? optionOf(args, "key") : std::string(ZeltoKeys::contentKey));
    // finish runs only when the importer has written its records. If finish is what fails, error
    // is still empty and the message is taken from the writer.
    if (!importer.write(writer, encoding, FreeDictImporter::revision(database), error) || !writer.finish()) {
        return failure(error.empty() ? writer.error() : error);
    }
    std::cout << out << ": " << importer.records().size() << " headwords, " << importer.alternatives().size()
              << " alternative spellings, " << importer.skipped() << " articles without a translation skipped ("
              << FreeDictImporter::description(database) << ")\n";
    return 0;
}

// For each form the stemmer supplies the stems, and the importer passes the resulting pairs to the
// writer. The Hunspell dictionary is opened before the forms are read, so a wrong --aff or --dic
// is reported without first waiting for standard input to end.
int commandStems(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, {"aff", "dic", "out", "max-pairs"}, {}, args, error)) {
        return usageError(error);
    }
    if (optionOf(args, "aff").empty() || optionOf(args, "dic").empty() || optionOf(args, "out").empty()) {
        return usageError("stems needs --aff, --dic and --out");
    }
    size_t maxPairs = StemsImporter::defaultMaxPairs;
    if (args.options.count("max-pairs") && !parseCount(optionOf(args, "max-pairs"), maxPairs)) {
        return usageError("bad --max-pairs " + optionOf(args, "max-pairs"));
    }
    HunspellStemmer stemmer;
    if (!stemmer.open(optionOf(args, "aff"), optionOf(args, "dic"), error)) {
        return failure(error);
    }
    std::string input;
    if (!readInput(args, input, error)) {
        return failure(error);
    }
    StemsImporter importer(maxPairs);
    std::istringstream forms(input);
    input.clear();
    importer.readForms(forms);
    WfaWriter writer;
    // The lambda refers to stemmer, which is declared before importer and so outlives it.
    importer.lemmatize([&](const std::string& form) { return stemmer.stems(form); }, writer);
    const StemsImporter::Stats& stats = importer.stats();
    // Having no pairs counts as a failure and is tested before write, so that no automaton without
    // entries is written to --out.
    if (stats.pairs == 0) {
        return failure("no form with a lemma of its own; nothing to write");
    }
    if (!writer.write(optionOf(args, "out"), error)) {
        return failure(error);
    }
    std::cout << optionOf(args, "out") << ": " << stats.pairs << " pairs from " << stats.formsDistinct
              << " forms (" << stats.formsRead << " read, " << stats.formsRejected << " left out, "
              << stats.formsUnpaired << " without a lemma of their own)\n";
    // Reaching the limit is not a failure: the file has been written and the status stays 0. The
    // warning goes to standard error, apart from the summary line on standard output.
    if (stats.capped) {
        std::cerr << "zelto_dictbuilder: warning: stopped at " << maxPairs << " pairs (--max-pairs)\n";
    }
    return 0;
}

// Collects the text of all inputs in one corpus and writes it with a single call at the end, so an
// unreadable input ends the command before --out is written. Unlike the commands that use
// readInput, it does not fall back to standard input when no input is named.
int commandCorpus(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, {"out", "max-words", "words-per-line"}, {"originals"}, args, error,
                        static_cast<size_t>(-1))) {
        return usageError(error);
    }
    if (optionOf(args, "out").empty()) {
        return usageError("corpus needs --out");
    }
    if (args.inputs.empty()) {
        return usageError("corpus needs at least one input");
    }
    size_t maxWords = 60000;
    size_t wordsPerLine = 10;
    if (args.options.count("max-words") && !parseCount(optionOf(args, "max-words"), maxWords)) {
        return usageError("bad --max-words " + optionOf(args, "max-words"));
    }
    if (args.options.count("words-per-line")
        && (!parseCount(optionOf(args, "words-per-line"), wordsPerLine) || wordsPerLine == 0)) {
        return usageError("bad --words-per-line " + optionOf(args, "words-per-line"));
    }
    const bool originals = args.options.count("originals") > 0;
    TrainingCorpus corpus;
    for (const std::string& path : args.inputs) {
        // The size test keeps the compare position valid and asks for something before the
        // extension: "es.mo" is compared from position 2. The case of the letters counts, so
        // "ES.MO" is read as a word list.
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".mo") == 0) {
            MoCatalog catalog;
            if (!catalog.read(path, error)) {
                return failure(error);
            }
            // A message holds lists on both sides, since gettext entries can have plural forms;
            // each text in the chosen list is added separately.
            for (const MoCatalog::Message& message : catalog.messages()) {
                for (const std::string& text : originals ? message.originals : message.translations) {
                    corpus.addText(text);
                }
            }
        } else {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                return failure("cannot read " + path);
            }
            std::vector<std::string> words;
            std::string line;
            // Lines go to addWords with only a closing CR removed, empty ones included, and
            // without the unescaping that records does. The limit is passed with each list, so it
            // applies per file: two long lists at the default can supply up to 120000 words
            // together.
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                words.push_back(line);
            }
            corpus.addWords(words, maxWords, wordsPerLine);
        }
    }
    const std::string out = optionOf(args, "out");
    if (!writeFileAtomically(out, corpus.text(), error)) {
        return failure(error);
    }
    std::cout << out << ": " << corpus.lines().size() << " lines\n";
    return 0;
}

// Trains on the whole input in memory and then writes both tables. The printed paths come from
// ModelTrainer::tablePath, so the caller need not work out the md5 file names.
int commandModel(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, {"lang", "out", "floor"}, {}, args, error)) {
        return usageError(error);
    }
    if (args.options["lang"].empty() || args.options["out"].empty()) {
        return usageError("model needs --lang and --out");
    }
    double floor = ModelTrainer::kDefaultFloor;
    if (args.options.count("floor")) {
        const std::string& text = args.options["floor"];
        // from_chars ignores the locale and takes neither leading spaces nor a plus sign. The ptr
        // test demands that the whole value was used, so "-8x" is refused, and isfinite is needed
        // because "inf" and "nan" parse without error. Values above 0 are refused because the
        // logarithm of a probability cannot be positive; 0 itself is accepted.
        const std::from_chars_result parsed = std::from_chars(text.data(), text.data() + text.size(), floor);
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || !std::isfinite(floor)
            || floor > 0.0) {
            return usageError("bad --floor " + text + " (a number not above 0)");
        }
    }
    std::string input;
    if (!readInput(args, input, error)) {
        return failure(error);
    }
    ModelTrainer trainer(floor);
    trainer.addText(input);
    if (!trainer.write(args.options["out"], args.options["lang"], error)) {
        return failure(error);
    }
    std::cout << ModelTrainer::tablePath(args.options["out"], args.options["lang"], "init") << "\n"
              << ModelTrainer::tablePath(args.options["out"], args.options["lang"], "transition") << "\n";
    return 0;
}

}  // namespace

// Picks the command by argv[1] and leaves the rest to it. Help is recognised in that first place
// only: "store --help" reaches parseArguments, which reports an unknown option with status 2.
int main(int argc, char** argv)
{
    if (argc < 2) {
        return usageError("no command given");
    }
    const std::string command = argv[1];
    try {
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << kUsage;
            return 0;
        }
        if (command == "store") {
            return commandStore(argc, argv);
        }
        if (command == "config") {
            return commandConfig(argc, argv);
        }
        if (command == "wfa") {
            return commandWfa(argc, argv);
        }
        if (command == "freedict") {
            return commandFreedict(argc, argv);
        }
        if (command == "stems") {
            return commandStems(argc, argv);
        }
        if (command == "corpus") {
            return commandCorpus(argc, argv);
        }
        if (command == "model") {
            return commandModel(argc, argv);
        }
    } catch (const std::exception& e) {
        // Standard exceptions that a command lets through end here with status 1, so they do not
        // terminate the program.
        return failure(e.what());
    }
    return usageError("unknown command " + command);
}
