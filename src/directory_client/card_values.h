#pragma once

#include <QString>

namespace orgvizor {

// What the card gives: its columns of the row and the values later steps need.
struct CardValues {
    QString legalForm;  // Правовая форма
    QString revenue;    // Выручка
    QString staff;      // Сотрудников
    QString activity;   // Вид деятельности
    QString registrationDate;
    QString taxRegime;
    QString headPosition;
    QString headInn;
    QString headSurname;
    QString headName;
    QString headPatronymic;
    QString state;           // Статус
    QString defendantCount;  // Ответчик, количество
    QString plaintiffCount;  // Истец, количество
    QString connected;       // Подключён
    QString sppKey;          // for the fleet query
    QString fleetSize;
};

}  // namespace orgvizor
