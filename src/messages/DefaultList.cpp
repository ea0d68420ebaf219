/*
 * Returns the built-in list of messages as one flat QStringList of thirty strings. Five entries
 * start with an asterisk. Each of them is followed by five plain sentences, so the list runs
 * marker, five sentences, marker, and so on.
 */
#include "messages/DefaultList.h"

QStringList defaultMessageList()
{
    // Built afresh on each call and returned by value, so a caller may edit its copy without
    // changing what later calls return; the asterisk stays part of each marker string.
    return {
        QStringLiteral("*Health"),
        QStringLiteral("You feel strong"),
        QStringLiteral("You eat nutritious meals"),
        QStringLiteral("You sleep well"),
        QStringLiteral("You exercise every day"),
        QStringLiteral("You feel great"),
        QStringLiteral("*Wealth"),
        QStringLiteral("You make more money than you need"),
        QStringLiteral("You share your money with others"),
        QStringLiteral("You enjoy your work and its rewards"),
        QStringLiteral("You save for the future"),
        QStringLiteral("You live better and better every year"),
        QStringLiteral("*Happiness"),
        QStringLiteral("You are happy"),
        QStringLiteral("You like your life"),
        QStringLiteral("Your future looks great"),
        QStringLiteral("Each day is exciting and challenging"),
        QStringLiteral("Life is good to you"),
        QStringLiteral("*Social"),
        QStringLiteral("You have wonderful friends"),
        QStringLiteral("You make friends easily"),
        QStringLiteral("Your friends like you"),
        QStringLiteral("You like being with people"),
        QStringLiteral("Everyone has something to offer"),
        QStringLiteral("*Success"),
        QStringLiteral("You can finish anything you start"),
        QStringLiteral("People believe you are successful"),
        QStringLiteral("You are successful"),
        QStringLiteral("You like challenges"),
        QStringLiteral("You like to learn"),
    };
}
