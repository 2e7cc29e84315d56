#include "core/engine.h"

#include "core/codepage.h"

namespace qm {

EngineContext::EngineContext() {
    FirmaName = W1251("Име на фирма");
    RegimeNames = {W1251("Графика"), W1251("Площи")};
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

EngineContext& Engine() {
    static EngineContext context;
    return context;
}

void ResetEngine() {
    Engine() = EngineContext();
}

} // namespace qm
