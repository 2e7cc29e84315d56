/*
 * Gives the engine context the start values that its field initialisers leave out, and puts a used
 * context back to them. The constructor runs on the first call of Engine() and again at each
 * reset. A reset assigns a new context over the one static object, so references to that object
 * stay valid while its contents change.
 */
#include "core/engine.h"

#include "core/codepage.h"

#include <ctime>

namespace qm {

namespace {

std::chrono::year_month_day LocalToday() {
    // tm_year counts from 1900 and tm_mon from 0: 124 and 1 give February 2024.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

} // namespace

EngineContext::EngineContext() {
    Today = LocalToday;
    FirmaName = W1251("Име на фирма");
    RegimeNames = {W1251("Графика"), W1251("Площи")};
    // The position is the index in LineStyleNames, so a new order would rename styles. A name need
    // not be unique: "Двойна" stands at 3 and 15.
    const char* const names[27] = {"",
                                   "Плътна",
                                   "Пунктир",
                                   "Двойна",
                                   "Двойна с пунктир",
                                   "Пунктир с точки",
                                   "Точки",
                                   "Държавна граница",
                                   "Два пунктира",
                                   "Плътна с напречни",
                                   "Пунктир с кръгове",
                                   "Пунктир с напречни",
                                   "Електропровод",
                                   "Двойна с напречни",
                                   "Гребен",
                                   "Двойна",
                                   "Двоен пунктир",
                                   "плътна и пунктир",
                                   "Зиг-заг",
                                   "Горски отдел",
                                   "канал с хидранти",
                                   "Ограда",
                                   "Канал",
                                   "Лифт",
                                   "Подпорна стена",
                                   "канал",
                                   "натура 2000"};
    for (int i = 0; i < 27; ++i)
        LineStyleNames[i] = W1251(names[i]);
}

void ResetEngine() {
    // Dialogs and ProcessEvents become empty too, so a caller that needs them installs them again.
    Engine() = EngineContext();
}

} // namespace qm
