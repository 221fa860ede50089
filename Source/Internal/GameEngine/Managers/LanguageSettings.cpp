/*
 * Reads and writes a language settings file through the XML helpers, with one LanguageSettings
 * object as the exchange. The caller fills that object first, since reading replaces only the
 * values it finds in the file. The root name tells the engine's file from the game's.
 */
#include "GameEngine/Managers/LanguageSettings.h"

#include "GameEngine/Managers/LanguageTextTable.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlDocument.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlElement.h"
#include "GameEngine/Managers/Subsystems/Xml/XmlFile.h"

void readLanguageSettings(const std::string& path, const char* rootName, LanguageSettings& settings)
{
    XmlDocument document(path);
    // A file that is there but cannot be read is logged and left as it is.
    const XmlElement* root = XmlFile::loadOrKeep(&document, path, rootName);
    if (!root)
        return;

    if (settings.hasFirstRun)
    {
        if (const XmlElement* firstRun = root->firstChildElement("ISFIRSTRUN"))
        {
            std::string value;
            // Any value other than exactly "yes" reads as false; without the attribute the flag
            // keeps the caller's value.
            if (firstRun->queryStringAttribute("Value", &value) == XmlElement::queryFound)
                settings.isFirstRun = (value == "yes");
        }
    }

    if (const XmlElement* languageType = root->firstChildElement("LANGUAGETYPE"))
    {
        int id = settings.languageId;
        if (languageType->queryIntAttribute("Value", &id) == XmlElement::queryFound)
        {
            // Only an id read from the file is checked; one already in the settings passes through
            // as it is.
            if (!isLanguageId(id))
            {
                logLine("Language type " + std::to_string(id) + " in " + path + " is not 0 to 7; language 0 is used");
                id = 0;
            }
            settings.languageId = id;
        }
    }
}

bool writeLanguageSettings(const std::string& path, const char* rootName, const LanguageSettings& settings)
{
    XmlDocument document;
    XmlElement* root = XmlFile::createDocument(&document, rootName, true);
    // Reading never sets hasFirstRun, so the caller must set it for both directions; otherwise a
    // save leaves the element out.
    if (settings.hasFirstRun)
    {
        XmlFile::addElement(root, "ISFIRSTRUN")->setAttribute("Value", settings.isFirstRun ? "yes" : "no");
        XmlFile::addSeparator(root);
    }
    XmlFile::addElement(root, "LANGUAGETYPE")->setIntAttribute("Value", settings.languageId);
    XmlFile::addSeparator(root);
    return XmlFile::save(document, path);
}
