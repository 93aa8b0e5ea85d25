// qorbusi-cli: a stand-in workstation program. It runs a script of the
// library's members, one per line (from the file named as its argument, or
// from standard input), and prints one line per result, event, error and
// record that the library hands to its channel. The channel is the script
// itself: "receive" lines are records from the server, "channel-state" sets
// the channel's state. After "own-channel" the library opens the channel
// that the interface tables name (TCP, the IACT table); "wait-for" lets
// its events run until a line with the given text was printed, and
// "wait-logged-in" until the server has let the workstation in.
//
// Tray menu: "SetMessLvl <n>", "SaveConfig", "RePrintReceipt <n>"; start
// options "init-options <text>", the installed printers "printers <lines
// joined by |>".
//
// "Init <fast 0|1> <upper bound> <reply xml only 0|1> <option text>" is
// Init with its third argument and prints the active interfaces; "Connect"
// takes a number or a text ("Q12", "LinkEnd7"). The descriptions:
// "GetIcfgLongdesc", "GetIcfgShortdesc", "GetIcfgId", "GetQorDescr <n>";
// "ActionGetType <name>", "XmlToDbDate <date> <time>", "GetReMenu"; the
// card-data directions of the server's schemas: "GetLinkCardDataMask".
//
// Host answers: "terminal" names the PMS terminal, "user-right" grants a
// right, "prompt-answer" is the answer to the library's questions (Cancel
// unless set); workstation settings are read from the "name=value" lines
// of the file QORBUSI_SETTINGS_FILE. Receipts are printed as "print" lines
// until "library-printing" leaves them to the library.
//
// Secrets never come from the arguments or the script: the database
// password is read from QORBUSI_DB_PASSWORD_FILE (a file) or
// QORBUSI_DB_PASSWORD.
#include "QorBusiClass.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every line printed, so that "wait-for" can look for one.
std::vector<std::string> printed;

void emit(const std::string &line)
{
    std::cout << line << "\n" << std::flush;
    printed.push_back(line);
}

struct HostAnswers
{
    std::string terminal;
    std::set<std::string> rights;
    int promptAnswer = 2;
    std::map<std::string, std::string> settings;
    std::string text; // the last text handed out
};
HostAnswers host;

void readSettings()
{
    const char *file = std::getenv("QORBUSI_SETTINGS_FILE");
    if (!file)
        return;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos && !line.empty() && line[0] != '#')
            host.settings[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

class CliWorkstation : public QorBusiClass
{
protected:
    void ChangeLinkState(int16_t state) override { emit("event ChangeLinkState " + std::to_string(state)); }
    void ChangeCommState(int32_t state) override { emit("event ChangeCommState " + std::to_string(state)); }
    void ChangeSchema() override { emit("event ChangeSchema"); }
    void QorError(int32_t number) override
    {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(number));
        emit(std::string("event QorError ") + hex + " " + ErrSorce() + " " + ErrDescr());
    }
    void GetReply(const std::string &name, const std::string &xml) override
    {
        std::string flat = xml;
        for (char &c : flat)
            if (c == '\r' || c == '\n')
                c = ' ';
        emit("event GetReply " + name + " " + flat);
    }
};

std::string readPassword()
{
    if (const char *file = std::getenv("QORBUSI_DB_PASSWORD_FILE")) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }
    if (const char *password = std::getenv("QORBUSI_DB_PASSWORD"))
        return password;
    return std::string();
}

std::string rest(std::istringstream &words)
{
    std::string text;
    std::getline(words, text);
    const auto start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

void result(const std::string &member, bool done)
{
    emit(member + " " + (done ? "True" : "False"));
}

int sendToScript(void *, const char *record, int syncRec)
{
    emit("send sync=" + std::to_string(syncRec) + " " + record);
    return 1;
}

const char *terminalName(void *)
{
    return host.terminal.c_str();
}

int userRight(void *, const char *right)
{
    return host.rights.count(right) ? 1 : 0;
}

const char *setting(void *, const char *name)
{
    const auto it = host.settings.find(name);
    if (it == host.settings.end())
        return nullptr;
    host.text = it->second;
    return host.text.c_str();
}

int prompt(void *, const char *text, int style, const char *)
{
    std::string flat = text;
    for (char &c : flat)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    emit("prompt style=" + std::to_string(style) + " " + flat);
    return (style & 15) == 1 ? host.promptAnswer : 1;
}

int printReceipt(void *, const char *text, const char *printer, const char *title)
{
    std::string flat = text;
    for (char &c : flat)
        if (c == '\r' || c == '\n')
            c = '|';
    emit(std::string("print ") + printer + " " + title + " " + flat);
    return 1;
}

// Lets the library's events run until a line printed after mark holds the
// text, or ms have passed.
bool waitFor(const std::string &text, int ms, std::size_t &mark)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        for (; mark < printed.size(); ++mark)
            if (printed[mark].find(text) != std::string::npos) {
                ++mark;
                return true;
            }
        if (std::chrono::steady_clock::now() >= until)
            return false;
        qb_process_events();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::ifstream file;
    if (argc > 1) {
        file.open(argv[1]);
        if (!file) {
            std::cerr << "qorbusi-cli: cannot read " << argv[1] << "\n";
            return 2;
        }
    }
    std::istream &script = argc > 1 ? static_cast<std::istream &>(file) : std::cin;
    CliWorkstation busi;
    qb_channel channel{};
    channel.send = sendToScript;
    qb_set_channel(busi.handle(), &channel);
    readSettings();
    qb_host_services services{};
    services.terminal_name = terminalName;
    services.user_right = userRight;
    services.setting = setting;
    services.prompt = prompt;
    qb_set_host_services(busi.handle(), &services);
    qb_printer printer{};
    printer.print_receipt = printReceipt;
    qb_set_printer(busi.handle(), &printer);
    std::size_t mark = 0;

    std::string line;
    while (std::getline(script, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string member;
        words >> member;
        if (member.empty() || member[0] == '#')
            continue;
        if (member == "open-database") {
            std::string driver;
            words >> driver;
            const std::string password = readPassword();
            result(member, busi.Init(driver, rest(words), password.empty() ? nullptr : password.c_str()));
        } else if (member == "library-printing") {
            // The library prints the receipts itself from here on.
            result(member, qb_set_printer(busi.handle(), nullptr) != 0);
        } else if (member == "own-channel") {
            result(member, qb_set_channel(busi.handle(), nullptr) != 0);
        } else if (member == "terminal") {
            host.terminal = rest(words);
            result(member, true);
        } else if (member == "user-right") {
            host.rights.insert(rest(words));
            result(member, true);
        } else if (member == "prompt-answer") {
            words >> host.promptAnswer;
            result(member, true);
        } else if (member == "wait-for") {
            // "wait-for <ms> <text>"
            int ms = 0;
            words >> ms;
            const std::string text = rest(words);
            const bool found = waitFor(text, ms, mark);
            emit("wait-for " + text + " " + (found ? "True" : "False"));
        } else if (member == "log-folder") {
            result(member, qb_set_log_folder(busi.handle(), rest(words).c_str()) != 0);
        } else if (member == "channel-state") {
            int state = -2;
            words >> state;
            result(member, qb_channel_state(busi.handle(), state) != 0);
        } else if (member == "receive") {
            result(member, qb_channel_receive(busi.handle(), rest(words).c_str()) != 0);
        } else if (member == "Init") {
            int fast = 1;
            QorBusiClass::ActiveQor args;
            int reply = 0;
            words >> fast >> args.upperBound >> reply;
            args.fastMode = fast != 0;
            args.replyXmlOnly = reply != 0;
            args.options = rest(words);
            const bool done = busi.Init(args);
            std::string line = member + (done ? " True" : " False");
            for (const int32_t id : args.activeQor)
                line += " " + std::to_string(id);
            emit(line);
        } else if (member == "Connect") {
            const std::string target = rest(words);
            // Digits that an interface number holds; any other target,
            // digits beyond 32 bits too, is the text form's to read.
            int32_t qorNum = 0;
            const std::from_chars_result read = std::from_chars(target.data(), target.data() + target.size(), qorNum);
            const bool number = !target.empty() && target.find_first_not_of("0123456789") == std::string::npos
                                && read.ec == std::errc() && read.ptr == target.data() + target.size();
            result(member, number ? busi.Connect(qorNum) : busi.Connect(target));
        } else if (member == "GetIcfgLongdesc" || member == "GetIcfgShortdesc") {
            std::string text;
            const bool done =
                member == "GetIcfgLongdesc" ? busi.GetIcfgLongdesc(text) : busi.GetIcfgShortdesc(text);
            emit(member + (done ? " True " + text : " False"));
        } else if (member == "GetIcfgId") {
            int32_t id = 0;
            const bool done = busi.GetIcfgId(id);
            emit(member + (done ? " True " + std::to_string(id) : " False"));
        } else if (member == "GetQorDescr") {
            int32_t num = 0;
            words >> num;
            std::string text;
            const bool done = busi.GetQorDescr(num, text);
            emit(member + (done ? " True " + text : " False"));
        } else if (member == "GetReMenu") {
            result(member, busi.GetReMenu());
        } else if (member == "ActionGetType") {
            int32_t type = 0;
            const bool done = busi.ActionGetType(rest(words), type);
            emit(member + (done ? " True " + std::to_string(type) : " False"));
        } else if (member == "XmlToDbDate") {
            std::string date;
            std::string time;
            words >> date >> time;
            emit(member + " " + busi.XmlToDbDate(date, time));
        } else if (member == "Closed") {
            result(member, busi.Closed());
        } else if (member == "GetVersion") {
            std::string version;
            busi.GetVersion(version);
            emit(member + " " + version);
        } else if (member == "GetLinkState") {
            int16_t state = 0;
            busi.GetLinkState(state);
            emit(member + " " + std::to_string(state));
        } else if (member == "wait-logged-in") {
            // Until the server's LinkAlive named this workstation's user.
            int ms = 0;
            words >> ms;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!qb_link_alive_received(busi.handle()) && std::chrono::steady_clock::now() < until) {
                qb_process_events();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            result(member, qb_link_alive_received(busi.handle()) != 0);
        } else if (member == "LinkAliveReceived") {
            result(member, qb_link_alive_received(busi.handle()) != 0);
        } else if (member == "SetMessLvl") {
            int level = 2;
            words >> level;
            result(member, qb_set_mess_lvl(busi.handle(), int16_t(level)) != 0);
        } else if (member == "init-options") {
            result(member, qb_set_init_options(busi.handle(), rest(words).c_str()) != 0);
        } else if (member == "printers") {
            // Printer lines joined by "|", bins as "\t(<n>) <name>" items.
            std::string text = rest(words);
            for (char &c : text)
                if (c == '|')
                    c = '\n';
            result(member, qb_set_printer_inventory(busi.handle(), text.c_str()) != 0);
        } else if (member == "SaveConfig") {
            result(member, qb_save_config(busi.handle()) != 0);
        } else if (member == "RePrintReceipt") {
            int index = 1;
            words >> index;
            result(member, qb_reprint_receipt(busi.handle(), int16_t(index)) != 0);
        } else if (member == "GetCommState") {
            int32_t state = 0;
            busi.GetCommState(state);
            emit(member + " " + std::to_string(state));
        } else if (member == "GetLinkCardDataMask") {
            int32_t mask = 0;
            busi.GetLinkCardDataMask(mask);
            emit(member + " " + std::to_string(mask));
        } else if (member == "ActionGetNames" || member == "ReplyGetNames") {
            const bool actions = member == "ActionGetNames";
            int32_t count = 0;
            const bool counted = actions ? busi.ActionGetCount(count) : busi.ReplyGetCount(count);
            std::string line = member + (counted ? "" : " False");
            for (int32_t i = 0; i < count; ++i) {
                std::string name;
                actions ? busi.ActionGetName(i, name) : busi.ReplyGetName(i, name);
                line += " " + name;
            }
            emit(line);
        } else if (member == "ActionSet") {
            result(member, busi.ActionSet(rest(words)));
        } else if (member == "ActionSend") {
            result(member, busi.ActionSend(rest(words)));
        } else if (member == "ParamListReset") {
            result(member, busi.ParamListReset());
        } else if (member == "ParamWalk") {
            // Every parameter of the current action: name and "*" if required.
            bool eot = false;
            std::string line = member;
            while (!eot) {
                std::string name;
                bool required = false;
                if (!busi.ParamGetNext(name, required, eot))
                    break;
                line += " " + name + (required ? "*" : "");
            }
            emit(line);
        } else if (member == "ParamSet") {
            std::string name;
            words >> name;
            result(member, busi.ParamSet(name, rest(words)));
        } else if (member == "SetErrEventOff") {
            int off = 0;
            words >> off;
            result(member, busi.SetErrEventOff(off != 0));
        } else if (member == "ErrMsg") {
            emit(member + " " + busi.ErrMsg());
        } else {
            emit("unknown " + member);
        }
        qb_process_events();
    }
    return 0;
}
