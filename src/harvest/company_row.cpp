#include "harvest/company_row.h"

namespace orgvizor {

const std::array<QString, kFleetColumnCount>& ColumnNames() {
    static const std::array<QString, kFleetColumnCount> names = {
        QStringLiteral("Карточка компании"),
        QStringLiteral("Регион запрошенный"),
        QStringLiteral("Регион с сайта"),
        QStringLiteral("Категория запрошенная"),
        QStringLiteral("Категория с сайта"),
        QStringLiteral("Правовая форма"),
        QStringLiteral("Название"),
        QStringLiteral("Выручка"),
        QStringLiteral("Сотрудников"),
        QStringLiteral("Адрес"),
        QStringLiteral("Телефон"),
        QStringLiteral("Факс"),
        QStringLiteral("Сайт"),
        QStringLiteral("Email"),
        QStringLiteral("Email с сайта"),
        QStringLiteral("ИНН"),
        QStringLiteral("Вид деятельности"),
        QStringLiteral("Доп. ОКВЭДы"),
        QStringLiteral("Дата регистрации"),
        QStringLiteral("Форма налогообложения"),
        QStringLiteral("Должность"),
        QStringLiteral("ИНН директора"),
        QStringLiteral("Фамилия"),
        QStringLiteral("Имя"),
        QStringLiteral("Отчество"),
        QStringLiteral("Статус"),
        QStringLiteral("Лицензии"),
        QStringLiteral("СРО"),
        QStringLiteral("Ответчик, количество"),
        QStringLiteral("Ответчик, дела"),
        QStringLiteral("Истец, количество"),
        QStringLiteral("Истец, дела"),
        QStringLiteral("Подключён"),
        QStringLiteral("Легковые"),
        QStringLiteral("Грузовые"),
        QStringLiteral("Коммерческие"),
        QStringLiteral("Автобусы"),
        QStringLiteral("Спецтехника"),
    };
    return names;
}

}  // namespace orgvizor
