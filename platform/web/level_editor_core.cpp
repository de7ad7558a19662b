// The level editor's native half, compiled to wasm: the level tool chain's own reader, rules,
// writer, solver and quality measures behind a few C calls that take and give JSON, so that the
// editor page says exactly what level_compiler and level_solver say about the same source.
// The page calls the quick ones (format, check, place); its worker calls solve and measure.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tools/levels/board.h"
#include "tools/levels/generator.h"
#include "tools/levels/level_source.h"
#include "tools/levels/quality.h"
#include "tools/levels/solver.h"
#include "tools/replay/level_loan.h"

using nlohmann::json;

namespace {

std::string answer;  // the last reply, alive until the next call

const char* reply(const json& j) {
    answer = j.dump();
    return answer.c_str();
}

json modelOf(const levels::LevelSource& lv) {
    json j{{"level", lv.level},     {"columns", lv.columns}, {"rows", lv.rows},   {"anchorX", lv.anchorX},
           {"anchorY", lv.anchorY}, {"pitch", lv.pitch},     {"scale", lv.scale}, {"moves", lv.moves},
           {"title", lv.title}};
    json machines = json::array();
    for (const auto& m : lv.machines) machines.push_back({m.colour, m.second});
    json blocks = json::array();
    for (const auto& b : lv.blocks)
        blocks.push_back({{"id", b.id}, {"colour", b.colour}, {"length", b.length}, {"axis", b.axis},
                          {"column", b.column}, {"row", b.row}, {"key", b.key}, {"chains", b.chains}});
    json robots = json::array();
    for (const auto& r : lv.robots) robots.push_back({{"side", r.side}, {"start", r.start}, {"end", r.end}});
    j["machines"] = machines;
    j["blocks"] = blocks;
    j["robots"] = robots;
    return j;
}

levels::LevelSource sourceOf(const json& j) {
    levels::LevelSource lv;
    lv.level = j.value("level", 150);
    lv.columns = j.value("columns", 2);
    lv.rows = j.value("rows", 2);
    lv.anchorX = j.value("anchorX", 0.0);
    lv.anchorY = j.value("anchorY", 0.0);
    lv.pitch = j.value("pitch", 100);
    lv.scale = j.value("scale", 1.0);
    lv.moves = j.value("moves", 1);
    lv.title = j.value("title", std::string());
    for (const auto& m : j.value("machines", json::array())) lv.machines.push_back({m.at(0).get<int>(), m.at(1).get<int>(), 0});
    for (const auto& b : j.value("blocks", json::array())) {
        levels::SourceBlock s;
        s.colour = b.value("colour", 1);
        s.length = b.value("length", 1);
        s.axis = b.value("axis", levels::kVertical);
        s.column = b.value("column", 0);
        s.row = b.value("row", 0);
        s.key = b.value("key", false);
        s.chains = b.value("chains", 0);
        lv.blocks.push_back(s);
    }
    for (const auto& r : j.value("robots", json::array()))
        lv.robots.push_back({r.value("side", 0), r.value("start", 0), r.value("end", 0), 0});
    return lv;
}

// What a diagnostic is about, so that the page can show it there: a block, a slot of the ring,
// a robot, a setting (size, moves, ...) or the board as a whole.
json placeOf(const levels::Diagnostic& d, const levels::LevelSource* lv) {
    static const std::regex machine("^machine ([0-9]+) ");
    static const std::regex robot("^robot ([0-9]+)");
    std::smatch m;
    if (std::regex_search(d.reason, m, machine)) return {{"kind", "machine"}, {"index", std::stoi(m[1]) - 1}};
    if (std::regex_search(d.reason, m, robot)) return {{"kind", "robot"}, {"index", std::stoi(m[1]) - 1}};
    if (lv && d.line > 0) {
        for (size_t i = 0; i < lv->blocks.size(); ++i)
            if (lv->blocks[i].line == d.line) return {{"kind", "block"}, {"index", i}};
        for (size_t i = 0; i < lv->robots.size(); ++i)
            if (lv->robots[i].line == d.line) return {{"kind", "robot"}, {"index", i}};
        for (const auto& [word, line] : lv->keywordLines)
            if (line == d.line && word != "board") return {{"kind", "field"}, {"field", word}};
    }
    return {{"kind", lv ? "board" : "line"}, {"line", d.line}};
}

json diagnosticJson(const levels::Diagnostic& d, const levels::LevelSource* lv) {
    return {{"line", d.line}, {"reason", d.reason}, {"text", d.text()}, {"at", placeOf(d, lv)}};
}

// The canonical text of a model: written, read back (which numbers the blocks in square order)
// and written again, so that names follow the numbers as in every generated source.
std::string canonicalText(const levels::LevelSource& lv) {
    const std::string first = levels::formatLevelSource(lv);
    levels::ParseResult again = levels::parseLevelSource(first, "editor");
    return again.level ? levels::formatLevelSource(*again.level) : first;
}

json parsedOrError(const char* text, const char* file, levels::ParseResult& parsed) {
    parsed = levels::parseLevelSource(text, file);
    json errors = json::array();
    for (const auto& d : parsed.errors) errors.push_back(diagnosticJson(d, nullptr));
    return errors;
}

json planStates(const levels::Board& board, const std::vector<levels::Move>& plan);

}  // namespace

extern "C" {

// The grid's pitch and anchor for a size, as the generator places a new board on the canvas.
EMSCRIPTEN_KEEPALIVE const char* editor_place(int columns, int rows) {
    levels::LevelWish w;
    w.columns = columns;
    w.rows = rows;
    levels::placeOnCanvas(w);
    return reply({{"pitch", w.pitch}, {"anchorX", w.anchorX}, {"anchorY", w.anchorY}, {"scale", w.pitch / 100.0}});
}

// A model (JSON) written as level source text.
EMSCRIPTEN_KEEPALIVE const char* editor_format(const char* model) {
    try {
        return reply({{"text", canonicalText(sourceOf(json::parse(model)))}});
    } catch (const std::exception& e) {
        return reply({{"error", std::string("the editor's model is not readable: ") + e.what()}});
    }
}

// A source read and checked: syntax errors, else the model and every broken rule, each with the
// place it concerns.
EMSCRIPTEN_KEEPALIVE const char* editor_check(const char* text, const char* file) {
    levels::ParseResult parsed;
    json errors = parsedOrError(text, file, parsed);
    if (!parsed.level) return reply({{"syntax", errors}, {"rules", json::array()}, {"model", nullptr}});
    json rules = json::array();
    for (const auto& d : levels::checkLevelSource(*parsed.level)) rules.push_back(diagnosticJson(d, &*parsed.level));
    return reply({{"syntax", json::array()}, {"rules", rules}, {"model", modelOf(*parsed.level)},
                  {"canonical", canonicalText(*parsed.level)}});
}

// A source compiled for the game page to play (its "?source=" links): {"problem": text} naming
// the first syntax error or broken rule, else {"loan": text}, the level file and the board's
// offsets as the game page's "loan" option takes them.
EMSCRIPTEN_KEEPALIVE const char* editor_loan(const char* text, const char* file) {
    levels::ParseResult parsed = levels::parseLevelSource(text, file);
    std::vector<levels::Diagnostic> problems = parsed.errors;
    if (parsed.level) problems = levels::checkLevelSource(*parsed.level);
    if (!problems.empty()) return reply({{"problem", problems.front().text()}});
    return reply({{"loan", replay::loanText(replay::loanOf(*parsed.level))}});
}

// The fewest swipes and their plan, with where every block stands after each step.
EMSCRIPTEN_KEEPALIVE const char* editor_solve(const char* text) {
    levels::ParseResult parsed = levels::parseLevelSource(text, "editor");
    if (!parsed.level) return reply({{"error", parsed.errors.empty() ? "unreadable" : parsed.errors[0].text()}});
    const levels::LevelSource& lv = *parsed.level;
    levels::Board board(lv);
    const levels::Solution s = levels::solve(board, board.initial());
    json plan = json::array();
    for (const levels::Move& m : s.plan) plan.push_back({m.block, m.direction});
    const json states = planStates(board, s.plan);
    return reply({{"solved", s.solved},
                  {"optimal", s.optimal},
                  {"unsolvable", s.unsolvable},
                  {"fewest", s.solved ? s.moves() : 0},
                  {"budget", lv.moves},
                  {"winnable", s.solved && s.moves() <= lv.moves},
                  {"plan", plan},
                  {"states", states},
                  {"seconds", s.seconds}});
}

}  // extern "C"

// Each measure's start is told to the worker's script (and with it what is known so far).
EM_JS(void, editor_tell_stage, (const char* stage, const char* sofar), {
    if (typeof editorStage === 'function') editorStage(UTF8ToString(stage), UTF8ToString(sofar));
});

namespace {
// Where every block stands before each step of a plan and after the last.
json planStates(const levels::Board& board, const std::vector<levels::Move>& plan) {
    auto positions = [&](const levels::State& st) {
        json p = json::array();
        for (int i = 0; i < board.blockCount(); ++i) p.push_back(st.pos[i] == levels::kGone ? -1 : int(st.pos[i]));
        return p;
    };
    json states = json::array();
    levels::State st = board.initial();
    states.push_back(positions(st));
    for (const levels::Move& m : plan) {
        auto r = board.apply(st, m);
        if (!r) break;
        st = r->state;
        states.push_back(positions(st));
    }
    return states;
}

json qualityJson(const levels::LevelQuality& q) {
    json ideaPlan = json::array();
    for (const levels::Move& m : q.idea.plan) ideaPlan.push_back({m.block, m.direction});
    return {{"budget", q.budget},
            {"fewest", q.fewest},
            {"slack", q.slack()},
            {"firstMoves", q.firstMoves},
            {"winningFirstMoves", q.winningFirstMoves},
            {"fatalFirst", q.fatalFirst},
            {"deepFirst", q.deepFirst},
            {"fatalCuts", q.fatalCuts},
            {"deepCuts", q.deepCuts},
            {"playouts", q.playouts},
            {"greedyWins", q.greedyWins},
            {"randomWins", q.randomWins},
            {"lookAheadWins", q.lookAheadWins},
            {"ideaKnown", q.idea.known},
            {"ideas", q.idea.ideas},
            {"ideaPlan", ideaPlan},
            {"ideaSteps", q.idea.ideaSteps},
            {"naturalWins", q.natural.wins},
            {"hasIdea", q.hasIdea()},
            {"unknown", q.unknown}};
}
}  // namespace

extern "C" {

// The quality measures of level_solver --quality, one stage after another.
EMSCRIPTEN_KEEPALIVE const char* editor_measure(const char* text) {
    levels::ParseResult parsed = levels::parseLevelSource(text, "editor");
    if (!parsed.level) return reply({{"error", parsed.errors.empty() ? "unreadable" : parsed.errors[0].text()}});
    levels::QualityOptions options;
    options.stage = [](const char* stage, const levels::LevelQuality& sofar) {
        editor_tell_stage(stage, qualityJson(sofar).dump().c_str());
    };
    const levels::LevelQuality q = levels::measureLevel(*parsed.level, options);
    json j = qualityJson(q);
    j["ideaStates"] = planStates(levels::Board(*parsed.level), q.idea.plan);
    return reply(j);
}

}  // extern "C"
