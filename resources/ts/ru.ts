<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>FbAuthorDlg</name>
    <message>
        <source>Author</source>
        <translation>Автор</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>Эл. почта</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Home page</source>
        <translation>Домашняя страница</translation>
    </message>
    <message>
        <source>Last name</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>Middle name</source>
        <translation>Отчество</translation>
    </message>
    <message>
        <source>Nic name</source>
        <translation>Псевдоним</translation>
    </message>
</context>
<context>
    <name>FbCodeEdit</name>
    <message>
        <source>Validation successful</source>
        <translation>Проверка прошла успешно</translation>
    </message>
</context>
<context>
    <name>FbCodeFindDlg</name>
    <message>
        <source>Complete words</source>
        <translation>Слово целиком</translation>
    </message>
</context>
<context>
    <name>FbFind</name>
    <message>
        <source>&amp;Case sensitive </source>
        <translation>&amp;Учитывать регистр </translation>
    </message>
    <message>
        <source>&amp;Direction</source>
        <translation>&amp;Направление</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Вн&amp;из</translation>
    </message>
    <message>
        <source>&amp;Find what:</source>
        <translation>&amp;Найти:</translation>
    </message>
    <message>
        <source>&amp;Highlights all</source>
        <translation>&amp;Выделить все</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Вв&amp;ерх</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Find &amp;next</source>
        <translation>Найти &amp;далее</translation>
    </message>
</context>
<context>
    <name>FbHeadEdit</name>
    <message>
        <source>&amp;Append</source>
        <translation>&amp;Добавить</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>&amp;Modify</source>
        <translation>&amp;Изменить</translation>
    </message>
</context>
<context>
    <name>FbHeadItem</name>
    <message>
        <source>Add-ons</source>
        <translation>Дополнения</translation>
    </message>
    <message>
        <source>Annotation</source>
        <translation>Аннотация</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Автор</translation>
    </message>
    <message>
        <source>Book</source>
        <translation>Книга</translation>
    </message>
    <message>
        <source>Cover</source>
        <translation>Обложка</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Редактор</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Жанр</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Last name</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>Middle name</source>
        <translation>Отчество</translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Издание</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>Серия</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>Translator</source>
        <translation>Переводчик</translation>
    </message>
</context>
<context>
    <name>FbHeadModel</name>
    <message>
        <source>Extra</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Ключ</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
</context>
<context>
    <name>FbImgsModel</name>
    <message>
        <source>File name</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
</context>
<context>
    <name>FbMainWindow</name>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>&amp;Annotation</source>
        <translation>&amp;Аннотация</translation>
    </message>
    <message>
        <source>&amp;Author</source>
        <translation>А&amp;втор</translation>
    </message>
    <message>
        <source>&amp;Body</source>
        <translation>&amp;Тело книги</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>&amp;Жирный</translation>
    </message>
    <message>
        <source>&amp;Cite</source>
        <translation>&amp;Цитата</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Закрыть</translation>
    </message>
    <message>
        <source>&amp;Code</source>
        <translation>&amp;Код</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Оглавление</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Date</source>
        <translation>&amp;Дата</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>&amp;Epigraph</source>
        <translation>&amp;Эпиграф</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Find...</source>
        <translation>&amp;Найти...</translation>
    </message>
    <message>
        <source>&amp;Footnote</source>
        <translation>&amp;Сноска</translation>
    </message>
    <message>
        <source>&amp;Footnotes</source>
        <translation>&amp;Сноски</translation>
    </message>
    <message>
        <source>&amp;Head</source>
        <translation>&amp;Описание</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;?</translation>
    </message>
    <message>
        <source>&amp;Hiperlink</source>
        <translation>&amp;Гиперссылка</translation>
    </message>
    <message>
        <source>&amp;Image</source>
        <translation>&amp;Картинка</translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <comment>Main menu</comment>
        <translation>&amp;Вставка</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>&amp;Курсив</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Создать</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Открыть...</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Вставить</translation>
    </message>
    <message>
        <source>&amp;Pictures</source>
        <translation>&amp;Картинки</translation>
    </message>
    <message>
        <source>&amp;Poem</source>
        <translation>&amp;Стихотворение</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Повторить</translation>
    </message>
    <message>
        <source>&amp;Replace...</source>
        <translation>&amp;Заменить...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Сохранить</translation>
    </message>
    <message>
        <source>&amp;Section</source>
        <translation>&amp;Раздел</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Настройки</translation>
    </message>
    <message>
        <source>&amp;Stanza</source>
        <translation>С&amp;трофа</translation>
    </message>
    <message>
        <source>&amp;Strikethrough</source>
        <translation>&amp;Зачёркнутый</translation>
    </message>
    <message>
        <source>&amp;Subtitle</source>
        <translation>&amp;Подзаголовок</translation>
    </message>
    <message>
        <source>&amp;Text</source>
        <translation>&amp;Текст</translation>
    </message>
    <message>
        <source>&amp;Title</source>
        <translation>&amp;Заголовок</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Отменить</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>&amp;Web inspector</source>
        <translation>&amp;Веб-инспектор</translation>
    </message>
    <message>
        <source>&amp;XML</source>
        <translation></translation>
    </message>
    <message>
        <source>About &amp;Qt</source>
        <translation></translation>
    </message>
    <message>
        <source>About Quillfold</source>
        <translation>О программе...</translation>
    </message>
    <message>
        <source>Application settings</source>
        <translation>Настройки программы</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2.</source>
        <translation></translation>
    </message>
    <message>
        <source>Clear format</source>
        <translation>Очистить формат</translation>
    </message>
    <message>
        <source>Close this window</source>
        <translation></translation>
    </message>
    <message>
        <source>Copy the current selection's contents to the clipboard</source>
        <translation></translation>
    </message>
    <message>
        <source>Create a new file</source>
        <translation></translation>
    </message>
    <message>
        <source>Create section</source>
        <translation>Создать раздел</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Вы&amp;резать</translation>
    </message>
    <message>
        <source>Cut the current selection's contents to the clipboard</source>
        <translation></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Exit the application</source>
        <translation></translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Fo&amp;rmat</source>
        <translation>Фор&amp;мат</translation>
    </message>
    <message>
        <source>Make title</source>
        <translation>Сделать заголовком</translation>
    </message>
    <message>
        <source>Message log</source>
        <translation>Информационные сообщения</translation>
    </message>
    <message>
        <source>Open an existing file</source>
        <translation></translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>Paragraph</source>
        <translation>Абзац</translation>
    </message>
    <message>
        <source>Paste (no style)</source>
        <translation>Вставить без оформления</translation>
    </message>
    <message>
        <source>Paste the clipboard's contents into the current selection</source>
        <translation></translation>
    </message>
    <message>
        <source>Ready</source>
        <translation></translation>
    </message>
    <message>
        <source>Remove section</source>
        <translation>Удалить раздел</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Сохранить &amp;как...</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Сохранить как...</translation>
    </message>
    <message>
        <source>Save the document to disk</source>
        <translation></translation>
    </message>
    <message>
        <source>Save the document under a new name</source>
        <translation></translation>
    </message>
    <message>
        <source>Show the Qt library's About box</source>
        <translation></translation>
    </message>
    <message>
        <source>Show the application's About box</source>
        <translation></translation>
    </message>
    <message>
        <source>Simple text</source>
        <translation>Простой текст</translation>
    </message>
    <message>
        <source>Su&amp;bscript</source>
        <translation>&amp;Нижний индекс</translation>
    </message>
    <message>
        <source>Su&amp;perscript</source>
        <translation>&amp;Верхний индекс</translation>
    </message>
    <message>
        <source>The document has been modified. Do you want to save your changes?</source>
        <translation></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation></translation>
    </message>
    <message>
        <source>Zoom original</source>
        <translation></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation></translation>
    </message>
</context>
<context>
    <name>FbNoteDlg</name>
    <message>
        <source>&lt;create new&gt;</source>
        <translation>&lt;создать новую&gt;</translation>
    </message>
    <message>
        <source>Identifier:</source>
        <translation>Идентификатор:</translation>
    </message>
    <message>
        <source>Insert footnote</source>
        <translation>Вставка сноски</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Заголовок:</translation>
    </message>
</context>
<context>
    <name>FbNotesModel</name>
    <message>
        <source>Link</source>
        <translation>Ссылка</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
</context>
<context>
    <name>FbSetup</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
</context>
<context>
    <name>FbTextEdit</name>
    <message>
        <source>Contents</source>
        <translation>Оглавление</translation>
    </message>
    <message>
        <source>Fo&amp;rmat</source>
        <translation>Фор&amp;мат</translation>
    </message>
    <message>
        <source>Footnotes</source>
        <translation>Сноски</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Картинки</translation>
    </message>
</context>
<context>
    <name>FbTextPage</name>
    <message>
        <source>Remove section</source>
        <translation>Удалить раздел</translation>
    </message>
</context>
<context>
    <name>FbTreeView</name>
    <message>
        <source>&amp;Add section</source>
        <translation>&amp;Добавить раздел</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Вн&amp;из</translation>
    </message>
    <message>
        <source>&amp;Left</source>
        <translation>В&amp;лево</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Вставить</translation>
    </message>
    <message>
        <source>&amp;Right</source>
        <translation>В&amp;право</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Вв&amp;ерх</translation>
    </message>
    <message>
        <source>+ Annotation</source>
        <translation>+ Аннотация</translation>
    </message>
    <message>
        <source>+ Author</source>
        <translation>+ Автор</translation>
    </message>
    <message>
        <source>+ Date</source>
        <translation>+ Дата</translation>
    </message>
    <message>
        <source>+ Epigraph</source>
        <translation>+ Эпиграф</translation>
    </message>
    <message>
        <source>+ Image</source>
        <translation>+ Картинка</translation>
    </message>
    <message>
        <source>+ Stanza</source>
        <translation>+ Строфа</translation>
    </message>
    <message>
        <source>+ Title</source>
        <translation>+ Заголовок</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Вы&amp;резать</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>&amp;Bold</source>
        <translation>&amp;Жирный</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Копировать</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>&amp;Курсив</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Вставить</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Повторить</translation>
    </message>
    <message>
        <source>&amp;Strikethrough</source>
        <translation>&amp;Зачёркнутый</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Отменить</translation>
    </message>
    <message>
        <source>Cannot read file %1: %2.</source>
        <translation></translation>
    </message>
    <message>
        <source>Clear format</source>
        <translation>Очистить формат</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Вы&amp;резать</translation>
    </message>
    <message>
        <source>Parse error at line %1, column %2: %3</source>
        <translation></translation>
    </message>
    <message>
        <source>Su&amp;bscript</source>
        <translation>&amp;Нижний индекс</translation>
    </message>
    <message>
        <source>Su&amp;perscript</source>
        <translation>&amp;Верхний индекс</translation>
    </message>
    <message>
        <source>The file is not an FB2 file.</source>
        <translation></translation>
    </message>
</context>
</TS>
