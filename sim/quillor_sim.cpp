// quillor-sim: runs the whole game on the headless backend from a script and prints its state
// as JSON. Exit status 0 (ran to the end), 1 (an `expect` failed), 2 (a script or usage error).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/args/tool_args.h"
#include "sim/simulator.h"

namespace {

// Turns a command line into one headless run of the game. main collects the options, checks the
// folders, reads the whole script from a file or standard input, parses it and hands the commands
// to a Simulator. Each stage returns early with its own message on failure, so the simulator is
// built only from checked options and a script that parsed.
const char* kHelp = R"(usage: quillor-sim [--assets DIR] [--store FILE] [SCRIPT]

Runs the game headless from SCRIPT (standard input when absent or `-`) and prints `dump`
output as JSON lines on standard output. Exit status: 0 the script ran to the end, 1 an
`expect` failed, 2 a script error (line and reason on standard error).

  --assets DIR   where the game's files are, a folder holding Duv_Level_Data.plist
                 (default: the source tree's assets/)
  --store FILE   keep the persistent store in FILE, in a folder that exists (default: in memory)
  --help         this text

Before `launch`:
  screen W H                     window size in points (default 640 1136)
  seed N                         random seed (default 1)
  store int|bool|float|string KEY VALUE
  host METHOD true|false|missing answer of a ()Z host method, or make a method absent
  setting flgAmazon|Is_Test_Analytics on|off
At any time:
  launch                         native entry point, then the launch hook
  advance SECONDS | frames N     run frames of 1/60 s (SECONDS a plain decimal, 0 to 3600; N 1 to 216000)
  touch down|move|up X Y         one touch event, delivered in the frame this runs
  tap X Y | swipe X Y DX DY      events in consecutive frames
  tap-block N | swipe-block N up|down|left|right | tap-machine M
  tap-node TAG[/TAG...]          centre of the node reached from the scene by child tags
  key back|other                 a key release, delivered in the frame this runs
  callback NAME [ARG...]         a host native method, called from another thread; its
                                 effect lands in the frame this runs
  background | foreground        the app leaves / comes back
  restart                        a new process: launch again, the store kept
  level N [D]                    store Count_Level N, Display_Level D; start the play scene
  moves N                        set the running play scene's moves left (0..999)
  dump                           print the state as one JSON line
  expect PATH OP VALUE           compare a state value (== != < <= > >=); failure exits 1
)";

}  // namespace

int main(int argc, char** argv) {
    sim::Options options;
#ifdef QUILLOR_ASSETS_DIR
    // A build may supply a default folder; it is set before the arguments are read so that
    // --assets can replace it.
    options.assetsDir = QUILLOR_ASSETS_DIR;
#endif
    std::string scriptPath = "-";
    bool haveScript = false;
    tool::Args args("quillor-sim", argc, argv);
    while (args.more()) {
        // Help returns at once, before the folders are checked or a script is read.
        if (args.flag("--help") || args.flag("-h")) {
            std::cout << kHelp;
            return 0;
        }
        // The body is empty because args.text has already stored the value in options as part of
        // the condition. Only one script name is accepted: with haveScript set, a second one falls
        // through to unknown.
        if (args.text("--assets", options.assetsDir) || args.text("--store", options.storeFile)) {
        } else if (!haveScript && args.positional(scriptPath)) {
            haveScript = true;
        } else {
            args.unknown();
        }
    }
    if (args.failed()) return args.report();
    std::string why;
    // The folder checks come before the script is read, so a wrong path is reported without first
    // waiting for standard input to end.
    if (!tool::isAssetsDir(options.assetsDir, why)) return tool::usageError("quillor-sim", why);
    if (!options.storeFile.empty() && !tool::isStorePath(options.storeFile, why)) return tool::usageError("quillor-sim", why);

    std::stringstream text;
    if (scriptPath == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(scriptPath);
        if (!in) {
            std::cerr << "quillor-sim: cannot read " << scriptPath << "\n";
            return 2;
        }
        text << in.rdbuf();
    }
    std::string name = scriptPath == "-" ? "<stdin>" : scriptPath;
    // The whole text is parsed before the simulator exists, so a mistake on the last line stops
    // the run before the first command is played.
    sim::ParseResult parsed = sim::parseScript(text.str());
    if (!parsed.ok()) {
        std::cerr << name << ": " << parsed.error << "\n";
        return 2;
    }
    sim::Simulator simulator(options);
    sim::Outcome outcome = simulator.run(parsed.commands, std::cout);
    // Dumps go to standard output and this message to standard error, so a reader of the JSON
    // lines never has to filter it out.
    if (outcome.status != 0) std::cerr << name << ": " << outcome.message << "\n";
    return outcome.status;
}
