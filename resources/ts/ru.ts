<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>FbAnnotDlg</name>
    <message>
        <source>Book annotation</source>
        <translation>Аннотация книги</translation>
    </message>
    <message>
        <source>Discard the changes?</source>
        <translation>Отказаться от изменений?</translation>
    </message>
    <message>
        <source>Edit annotation</source>
        <translation>Правка аннотации</translation>
    </message>
    <message>
        <source>The book has no description.</source>
        <translation>В книге нет описания.</translation>
    </message>
</context>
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
        <source>Nickname</source>
        <translation>Псевдоним</translation>
    </message>
</context>
<context>
    <name>FbAutosaver</name>
    <message>
        <source>Recovery copies cannot be written (%1). Autosave is off until Quillfold is started again.</source>
        <translation>Резервные копии не удаётся записать (%1). Автосохранение отключено до следующего запуска Quillfold.</translation>
    </message>
    <message>
        <source>no lock can be made there</source>
        <translation>там нельзя создать блокировку</translation>
    </message>
</context>
<context>
    <name>FbBlankBook</name>
    <message>
        <source>Annotation text</source>
        <translation>Текст аннотации</translation>
    </message>
    <message>
        <source>Book title</source>
        <translation>Заголовок книги</translation>
    </message>
    <message>
        <source>Main text</source>
        <translation>Основной текст</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>en</source>
        <comment>language code</comment>
        <translation>ru</translation>
    </message>
</context>
<context>
    <name>FbBookSaver</name>
    <message>
        <source>the document could not be written</source>
        <translation>не удалось записать документ</translation>
    </message>
    <message>
        <source>the page changed while it was being saved</source>
        <translation>страница изменилась во время сохранения</translation>
    </message>
</context>
<context>
    <name>FbCodeEdit</name>
    <message>
        <source>Validation successful</source>
        <translation>Проверка прошла успешно</translation>
    </message>
    <message>
        <source>Schema is not valid: </source>
        <translation>Схема недействительна: </translation>
    </message>
    <message>
        <source>Line %1, column %2: %3</source>
        <translation>Строка %1, столбец %2: %3</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>и ещё %1</translation>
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
    <name>FbCommandLine</name>
    <message>
        <source>--clean --out DIR needs at least one folder, archive or book.</source>
        <translation>Для --clean --out ПАПКА нужны хотя бы одна папка, архив или книга.</translation>
    </message>
    <message>
        <source>With --check or --report: books looked at at once (default: one per core).</source>
        <translation>С --check или --report: сколько книг просматривать одновременно (по умолчанию — по одной на ядро).</translation>
    </message>
    <message>
        <source>With --check or --report: text (the lines above, the default) or jsonl (one JSON object a line per book; json is the same).</source>
        <translation>С --check или --report: text (строки, описанные выше; по умолчанию) или jsonl (по одному объекту JSON в строке на книгу; json — то же самое).</translation>
    </message>
    <message>
        <source>With --check or --report: only the books whose path inside the library hashes to K of N (1 &lt;= K &lt;= N), to split a library among machines.</source>
        <translation>С --check или --report: только книги, путь которых внутри библиотеки по хешу попадает в часть K из N (1 &lt;= K &lt;= N), чтобы разделить библиотеку между машинами.</translation>
    </message>
    <message>
        <source>With --check or --report: skip the books already in the JSONL report REPORT and append the others to it.</source>
        <translation>С --check или --report: пропустить книги, уже записанные в отчёт JSONL ОТЧЁТ, и дописать в него остальные.</translation>
    </message>
    <message>
        <source>REPORT</source>
        <translation>ОТЧЁТ</translation>
    </message>
    <message>
        <source>Report on each FILE what readers and libraries will meet: print every finding as &quot;FILE:LINE:COLUMN: SEVERITY: RULE: message&quot;, without a window. The exit status is 1 when some book has an error. Takes folders and archives, -j, --format, --shard and --resume as --check does; the JSON objects also hold the findings and the book's statistics.</source>
        <translation>Сообщить о каждом ФАЙЛЕ, с чем столкнутся читалки и библиотеки: вывести каждую находку как «ФАЙЛ:СТРОКА:СТОЛБЕЦ: ВАЖНОСТЬ: ПРАВИЛО: сообщение», без окна. Код завершения — 1, если в какой-то книге есть ошибка. Принимает папки и архивы, -j, --format, --shard и --resume, как --check; объекты JSON содержат также находки и статистику книги.</translation>
    </message>
    <message>
        <source>With --resave: resave every book of the FOLDERs, ARCHIVEs and books given into DIR, each under the same relative name (the books of an archive into an archive of the same name).</source>
        <translation>С --resave: пересохранить каждую книгу указанных ПАПОК, АРХИВОВ и книг в ПАПКУ, каждую под тем же относительным именем (книги архива — в архив с тем же именем).</translation>
    </message>
    <message>
        <source>DIR</source>
        <translation>ПАПКА</translation>
    </message>
    <message>
        <source>-j needs a number of workers from 1 to 1024.</source>
        <translation>Для -j нужно число исполнителей от 1 до 1024.</translation>
    </message>
    <message>
        <source>--format is text, json or jsonl, not &quot;%1&quot;.</source>
        <translation>--format — это text, json или jsonl, а не «%1».</translation>
    </message>
    <message>
        <source>--report needs at least one file name.</source>
        <translation>Для --report нужно хотя бы одно имя файла.</translation>
    </message>
    <message>
        <source>--resave --out DIR needs at least one folder, archive or book.</source>
        <translation>Для --resave --out ПАПКА нужны хотя бы одна папка, архив или книга.</translation>
    </message>
    <message>
        <source>Editor of FictionBook 2 (FB2) e-books.</source>
        <translation>Редактор электронных книг FictionBook 2 (FB2).</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Показать эту справку и выйти.</translation>
    </message>
    <message>
        <source>Show the program's version and exit.</source>
        <translation>Показать версию программы и выйти.</translation>
    </message>
    <message>
        <source>Read the book IN and write it as FB2 to OUT, as opening and saving it in the editor does, without a window. Either may be a zip: OUT is written as one when its name ends with .zip.</source>
        <translation>Прочитать книгу ИСТОЧНИК и записать её в формате FB2 в НАЗНАЧЕНИЕ так же, как при открытии и сохранении в редакторе, но без окна. Любой из файлов может быть zip-архивом: НАЗНАЧЕНИЕ записывается архивом, если его имя оканчивается на .zip.</translation>
    </message>
    <message>
        <source>Check each FILE (a zipped one: the book in it) against the FB2 schema and print "FILE: valid" or, for each error, "FILE:LINE:COLUMN: message", without a window. A FILE may be a folder, searched for .fb2, .fb2.zip and .zip files, or an archive of many books, each named ARCHIVE.zip!entry.fb2; a summary follows on standard error.</source>
        <translation>Проверить каждый ФАЙЛ (если это zip-архив — книгу в нём) по схеме FB2 и вывести «ФАЙЛ: valid» или, для каждой ошибки, «ФАЙЛ:СТРОКА:СТОЛБЕЦ: сообщение», без окна. ФАЙЛ может быть папкой, в которой ищутся файлы .fb2, .fb2.zip и .zip, или архивом многих книг, каждая из которых называется АРХИВ.zip!запись.fb2; итог выводится в поток ошибок.</translation>
    </message>
    <message>
        <source>The encoding OUT is written in (default UTF-8).</source>
        <translation>Кодировка, в которой записывается НАЗНАЧЕНИЕ (по умолчанию UTF-8).</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>ИМЯ</translation>
    </message>
    <message>
        <source>Books to open, one window each; with --resave: IN OUT; with --check: the books to check.</source>
        <translation>Открываемые книги, каждая в своём окне; с --resave: ИСТОЧНИК НАЗНАЧЕНИЕ; с --check: проверяемые книги.</translation>
    </message>
    <message>
        <source>[FILE...]</source>
        <translation>[ФАЙЛ...]</translation>
    </message>
    <message>
        <source>Try "%1 --help" for more information.</source>
        <translation>По команде «%1 --help» можно получить дополнительную информацию.</translation>
    </message>
    <message>
        <source>--check needs at least one file name.</source>
        <translation>Для --check нужно хотя бы одно имя файла.</translation>
    </message>
    <message>
        <source>--resave needs two file names, IN and OUT.</source>
        <translation>Для --resave нужны два имени файла: ИСТОЧНИК и НАЗНАЧЕНИЕ.</translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>предупреждение: </translation>
    </message>
    <message>
        <source>Unknown encoding: %1</source>
        <translation>Неизвестная кодировка: %1</translation>
    </message>
    <message>
        <source>%1: the page of the book could not be loaded.</source>
        <translation>%1: не удалось загрузить страницу книги.</translation>
    </message>
    <message>
        <source>%1: the book could not be read.</source>
        <translation>%1: не удалось прочитать книгу.</translation>
    </message>
    <message>
        <source>(removed)</source>
        <translation>(удалено)</translation>
    </message>
    <message>
        <source>subtitle &quot;* * *&quot;</source>
        <translation>подзаголовок «* * *»</translation>
    </message>
    <message>
        <source>section titled &quot;%1&quot;</source>
        <translation>раздел с заголовком «%1»</translation>
    </message>
    <message>
        <source> (left out: runs across formatting)</source>
        <translation> (пропущено: пересекает границу оформления)</translation>
    </message>
    <message>
        <source>Clean Up</source>
        <translation>Очистка</translation>
    </message>
    <message>
        <source>%1: the changes could not be made.</source>
        <translation>%1: не удалось внести правки.</translation>
    </message>
    <message>
        <source>total</source>
        <translation>всего</translation>
    </message>
    <message>
        <source>FORMAT</source>
        <translation>ФОРМАТ</translation>
    </message>
    <message>
        <source>With --resave: resave every book of the FOLDERs, ARCHIVEs and books given into DIR, each under the same relative name (the books of an archive into an archive of the same name); with --export: write each book as an EPUB there, named after it.</source>
        <translation>С --resave: пересохранить каждую книгу указанных ПАПОК, АРХИВОВ и книг в ПАПКУ, каждую под тем же относительным именем (книги архива — в архив с тем же именем); с --export: записать туда каждую книгу как EPUB под её именем.</translation>
    </message>
    <message>
        <source>Clean up the book IN and write it to OUT without a window: the rules of the Clean Up dialog run over its bodies and every change is made; a table of the changes by rule goes to standard error.</source>
        <translation>Очистить книгу ИСТОЧНИК и записать её в НАЗНАЧЕНИЕ без окна: правила диалога «Очистка» проходят по её телам и вносят все правки; таблица правок по правилам выводится в поток ошибок.</translation>
    </message>
    <message>
        <source>With --clean: the rules or groups to run, separated by commas (typography, nbsp, spaces, ocr, structure, all, or rule names; default %1).</source>
        <translation>С --clean: применяемые правила или группы через запятую (typography, nbsp, spaces, ocr, structure, all или имена правил; по умолчанию %1).</translation>
    </message>
    <message>
        <source>LIST</source>
        <translation>СПИСОК</translation>
    </message>
    <message>
        <source>With --clean: the language of the book's typography (default: its lang).</source>
        <translation>С --clean: язык, по правилам которого исправляется типографика книги (по умолчанию — её lang).</translation>
    </message>
    <message>
        <source>CODE</source>
        <translation>КОД</translation>
    </message>
    <message>
        <source>With --clean and IN alone: print every change as &quot;FILE:LINE:COL: RULE: before → after&quot; and write nothing.</source>
        <translation>С --clean и одним ИСТОЧНИКОМ: вывести каждую правку как «ФАЙЛ:СТРОКА:СТОЛБЕЦ: ПРАВИЛО: было → стало» и ничего не записывать.</translation>
    </message>
    <message>
        <source>Read the book IN (zipped or not) and write it to OUT as an EPUB 3 book, without a window.</source>
        <translation>Прочитать книгу ИСТОЧНИК (сжатую или нет) и записать её в НАЗНАЧЕНИЕ как книгу EPUB 3, без окна.</translation>
    </message>
    <message>
        <source>Make an FB2 book OUT of the document IN (plain text, HTML, DOCX, ODT or EPUB), without a window; OUT is zipped when its name ends with .zip. What the import did is written to standard error.</source>
        <translation>Сделать книгу FB2 НАЗНАЧЕНИЕ из документа ИСТОЧНИК (простой текст, HTML, DOCX, ODT или EPUB) без окна; НАЗНАЧЕНИЕ сжимается в zip, если его имя оканчивается на .zip. Отчёт об импорте выводится в поток ошибок.</translation>
    </message>
    <message>
        <source>With --resave: the encoding OUT is written in (default UTF-8); with --import: the encoding of a plain text IN (detected by default).</source>
        <translation>С --resave: кодировка, в которой записывается НАЗНАЧЕНИЕ (по умолчанию UTF-8); с --import: кодировка простого текста ИСТОЧНИК (по умолчанию определяется сама).</translation>
    </message>
    <message>
        <source>With --import: the deepest heading level that makes sections (&quot;none&quot; for none), or for a plain text a heading pattern (auto, chapter, roman, numbers, named, none) or &quot;re:&quot; and a regular expression.</source>
        <translation>С --import: самый глубокий уровень заголовков, из которого делаются разделы («none» — без разделов), а для простого текста — вид заголовков (auto, chapter, roman, numbers, named, none) или «re:» и регулярное выражение.</translation>
    </message>
    <message>
        <source>RULE</source>
        <translation>ПРАВИЛО</translation>
    </message>
    <message>
        <source>With --resave: write a character of a comment that the encoding lacks as a character reference, which a comment keeps as text, instead of refusing.</source>
        <translation>С --resave: записывать символ комментария, которого нет в кодировке, ссылкой на символ (в комментарии она остаётся текстом), а не отказываться от записи.</translation>
    </message>
    <message>
        <source>Books to open, one window each; with --resave, --export, --import and --clean: IN OUT (--clean --dry-run: IN); with --check and --report: the books to check.</source>
        <translation>Открываемые книги, каждая в своём окне; с --resave, --export, --import и --clean: ИСТОЧНИК НАЗНАЧЕНИЕ (--clean --dry-run: ИСТОЧНИК); с --check и --report: проверяемые книги.</translation>
    </message>
    <message>
        <source>--import needs two file names, IN and OUT.</source>
        <translation>Для --import нужны два имени файла: ИСТОЧНИК и НАЗНАЧЕНИЕ.</translation>
    </message>
    <message>
        <source>--export --out DIR needs at least one folder, archive or book.</source>
        <translation>Для --export --out ПАПКА нужны хотя бы одна папка, архив или книга.</translation>
    </message>
    <message>
        <source>--clean --dry-run needs one file name, IN.</source>
        <translation>Для --clean --dry-run нужно одно имя файла: ИСТОЧНИК.</translation>
    </message>
    <message>
        <source>--clean needs two file names, IN and OUT.</source>
        <translation>Для --clean нужны два имени файла: ИСТОЧНИК и НАЗНАЧЕНИЕ.</translation>
    </message>
    <message>
        <source>--export needs two file names, IN and OUT.</source>
        <translation>Для --export нужны два имени файла: ИСТОЧНИК и НАЗНАЧЕНИЕ.</translation>
    </message>
    <message>
        <source>%1: the book made is not valid FB2, and is not written: %2</source>
        <translation>%1: получившаяся книга не соответствует схеме FB2 и не записана: %2</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2.</source>
        <translation>Не удалось записать файл %1: %2.</translation>
    </message>
    <message>
        <source>%1: no temporary folder can be made: %2</source>
        <translation>%1: не удалось создать временную папку: %2</translation>
    </message>
    <message>
        <source>%1: the book could not be written: %2</source>
        <translation>%1: не удалось записать книгу: %2</translation>
    </message>
    <message>
        <source>Cannot start %1: %2.</source>
        <translation>Не удалось запустить %1: %2.</translation>
    </message>
    <message>
        <source>This command needs the full program, %1, which is not there.</source>
        <translation>Для этой команды нужна полная программа %1, а её нет.</translation>
    </message>
    <message>
        <source>With --check, --report and a command with --out: books looked at at once (default: one per core).</source>
        <translation>С --check, --report и командой с --out: сколько книг обрабатывать одновременно (по умолчанию — по одной на ядро).</translation>
    </message>
    <message>
        <source>With --check, --report and --import --out: text (the lines above, the default) or jsonl (one JSON object a line per book; json is the same).</source>
        <translation>С --check, --report и --import --out: text (строки, описанные выше; по умолчанию) или jsonl (по одному объекту JSON в строке на книгу; json — то же самое).</translation>
    </message>
    <message>
        <source>With --resave: resave every book of the FOLDERs, ARCHIVEs and books given into DIR, each under the same relative name (the books of an archive into an archive of the same name); with --export: write each book as an EPUB there, named after it; with --import: make a book of every document of the FOLDERs, ARCHIVEs and documents given there, under its relative name with .fb2 (the entries of an archive in a folder named after it).</source>
        <translation>С --resave: пересохранить каждую книгу указанных ПАПОК, АРХИВОВ и книг в ПАПКУ, каждую под тем же относительным именем (книги архива — в архив с тем же именем); с --export: записать туда каждую книгу как EPUB под её именем; с --import: сделать там книгу из каждого документа указанных ПАПОК, АРХИВОВ и документов под его относительным именем с .fb2 (записи архива — в папку с именем архива).</translation>
    </message>
    <message>
        <source>--import --out DIR needs at least one folder, archive or document.</source>
        <translation>Для --import --out ПАПКА нужны хотя бы одна папка, архив или документ.</translation>
    </message>
    <message>
        <source>--%1 is for --check and --report, not for %2.</source>
        <translation>--%1 — параметр для --check и --report, а не для %2.</translation>
    </message>
</context>
<context>
    <name>FbEncodingDialog</name>
    <message>
        <source>Reopen in Another Encoding</source>
        <translation>Открыть заново в другой кодировке</translation>
    </message>
    <message>
        <source>The book %1 cannot be read as %2:
%3

Choose the encoding it is written in to read it again.</source>
        <translation>Книгу %1 нельзя прочитать в кодировке %2:
%3

Выберите кодировку, в которой она записана, чтобы прочитать её заново.</translation>
    </message>
    <message>
        <source>&amp;Encoding:</source>
        <translation>&amp;Кодировка:</translation>
    </message>
    <message>
        <source>&amp;Reopen</source>
        <translation>&amp;Открыть заново</translation>
    </message>
</context>
<context>
    <name>FbFileWatch</name>
    <message>
        <source>The file %1 has been removed by another program.</source>
        <translation>Файл %1 удалён другой программой.</translation>
    </message>
    <message>
        <source>The file %1 has been changed by another program.</source>
        <translation>Файл %1 изменён другой программой.</translation>
    </message>
    <message>
        <source>Your unsaved changes are kept; Save will ask before it writes over the file.</source>
        <translation>Несохранённые изменения остаются; перед записью поверх файла команда «Сохранить» спросит подтверждение.</translation>
    </message>
    <message>
        <source>The book stays open; Save writes it again.</source>
        <translation>Книга остаётся открытой; команда «Сохранить» запишет её снова.</translation>
    </message>
    <message>
        <source>The file %1 has been changed by another program. Reload it?</source>
        <translation>Файл %1 изменён другой программой. Загрузить его заново?</translation>
    </message>
    <message>
        <source>The file %1 has been changed by another program since it was opened or saved. Write this document over it?</source>
        <translation>Файл %1 изменён другой программой после открытия или сохранения. Записать этот документ поверх него?</translation>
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
    <name>FbGenres</name>
    <message>
        <source>en</source>
        <comment>The language of the genre names: en or ru</comment>
        <translation>ru</translation>
    </message>
</context>
<context>
    <name>FbHeadEdit</name>
    <message>
        <source>&quot;%1&quot; was not found.</source>
        <translation>«%1» не найдено.</translation>
    </message>
    <message numerus="yes">
        <source>%n value(s) replaced.</source>
        <translation>
            <numerusform>Заменено %n значение.</numerusform>
            <numerusform>Заменено %n значения.</numerusform>
            <numerusform>Заменено %n значений.</numerusform>
        </translation>
    </message>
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
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Отменить</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Повторить</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Find what:</source>
        <translation>Найти:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Замена</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Заменить на:</translation>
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
        <source>Key</source>
        <translation>Ключ</translation>
    </message>
    <message>
        <source>The schema does not allow this element here:</source>
        <translation>Схема не допускает здесь этот элемент:</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>Edit description</source>
        <translation>Изменить описание</translation>
    </message>
    <message>
        <source>Not a valid element name:</source>
        <translation>Недопустимое имя элемента:</translation>
    </message>
    <message>
        <source>Append %1</source>
        <translation>Добавить %1</translation>
    </message>
    <message>
        <source>Delete %1</source>
        <translation>Удалить %1</translation>
    </message>
    <message>
        <source>Edit %1</source>
        <translation>Изменить %1</translation>
    </message>
    <message>
        <source>Drop one picture file to make it the cover.</source>
        <translation>Перетащите сюда один файл картинки, чтобы сделать его обложкой.</translation>
    </message>
    <message>
        <source>Only a picture file of this computer can be the cover.</source>
        <translation>Обложкой может быть только файл картинки с этого компьютера.</translation>
    </message>
</context>
<context>
    <name>FbImageDlg</name>
    <message>
        <source>File name:</source>
        <translation>Имя файла:</translation>
    </message>
    <message>
        <source>Insert picture</source>
        <translation>Вставка картинки</translation>
    </message>
    <message>
        <source>Select file</source>
        <translation>Из файла</translation>
    </message>
    <message>
        <source>From collection</source>
        <translation>Из книги</translation>
    </message>
    <message>
        <source>Cannot read the picture %1: %2</source>
        <translation>Не удалось прочитать картинку %1: %2</translation>
    </message>
    <message>
        <source>Cannot insert the picture %1: the document keeps no pictures</source>
        <translation>Не удалось вставить картинку %1: документ не хранит картинок</translation>
    </message>
    <message>
        <source>Common Graphics (*.png *.jpg *.jpeg *.gif)</source>
        <translation>Распространённые форматы картинок (*.png *.jpg *.jpeg *.gif)</translation>
    </message>
    <message>
        <source>Portable Network Graphics (PNG) (*.png)</source>
        <translation>Картинки PNG (*.png)</translation>
    </message>
    <message>
        <source>JPEG (*.jpg *.jpeg)</source>
        <translation>Картинки JPEG (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>Graphics Interchange Format (*.gif)</source>
        <translation>Картинки GIF (*.gif)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Insert image...</source>
        <translation>Вставить картинку...</translation>
    </message>
    <message>
        <source>The picture is large: %1, %2 × %3 pixels. Scale it down before it goes into the book?</source>
        <translation>Картинка большая: %1, %2 × %3 пикселей. Уменьшить её, прежде чем вставить в книгу?</translation>
    </message>
    <message>
        <source>Insert Picture</source>
        <translation>Вставка картинки</translation>
    </message>
    <message>
        <source>Many readers show %1 pictures badly or not at all. Convert the picture to PNG?</source>
        <translation>Многие читалки показывают картинки %1 плохо или не показывают вовсе. Преобразовать картинку в PNG?</translation>
    </message>
    <message>
        <source>such</source>
        <translation>этого формата</translation>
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
    <name>FbImgsWidget</name>
    <message>
        <source>&quot;%1&quot; is not a valid picture name: it must start with a letter or an underscore and hold only letters, digits, &quot;-&quot;, &quot;_&quot; and &quot;.&quot;.</source>
        <translation>«%1» не годится как имя рисунка: оно должно начинаться с буквы или знака подчёркивания и состоять только из букв, цифр и знаков «-», «_» и «.».</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Не удалось записать файл %1:
%2.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Delete picture</source>
        <translation>Удаление рисунка</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Новое имя:</translation>
    </message>
    <message>
        <source>Rename picture</source>
        <translation>Переименование рисунка</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Переименовать...</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Сохранить как...</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>Сохранение рисунка</translation>
    </message>
    <message>
        <source>The book already has a picture named &quot;%1&quot;.</source>
        <translation>В книге уже есть рисунок с именем «%1».</translation>
    </message>
    <message>
        <source>Download remote pictures</source>
        <translation>Загрузка удалённых рисунков</translation>
    </message>
    <message>
        <source>Convert to PNG</source>
        <translation>Преобразовать в PNG</translation>
    </message>
    <message>
        <source>Convert to JPEG</source>
        <translation>Преобразовать в JPEG</translation>
    </message>
    <message>
        <source>Scale...</source>
        <translation>Масштабировать...</translation>
    </message>
    <message>
        <source>Use as Cover</source>
        <translation>Сделать обложкой</translation>
    </message>
    <message>
        <source>Download Remote Pictures...</source>
        <translation>Загрузить удалённые рисунки...</translation>
    </message>
    <message>
        <source>This picture cannot be shown: its text in the book is not valid base64. It is saved as it stands.</source>
        <translation>Этот рисунок нельзя показать: его текст в книге — неправильный base64. Он сохраняется как есть.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; cannot be read.</source>
        <translation>Не удалось прочитать рисунок «%1».</translation>
    </message>
    <message>
        <source>Convert picture to %1</source>
        <translation>Преобразование рисунка в %1</translation>
    </message>
    <message>
        <source>Scale picture</source>
        <translation>Масштабирование рисунка</translation>
    </message>
    <message>
        <source>The book has no remote pictures.</source>
        <translation>В книге нет удалённых рисунков.</translation>
    </message>
    <message numerus="yes">
        <source>Download %n remote picture(s) into the book? Only public addresses are contacted, and only pictures of up to 20 MB are kept.</source>
        <translation>
            <numerusform>Загрузить в книгу %n удалённый рисунок? Запросы идут только к общедоступным адресам, сохраняются только рисунки размером до 20 МБ.</numerusform>
            <numerusform>Загрузить в книгу %n удалённых рисунка? Запросы идут только к общедоступным адресам, сохраняются только рисунки размером до 20 МБ.</numerusform>
            <numerusform>Загрузить в книгу %n удалённых рисунков? Запросы идут только к общедоступным адресам, сохраняются только рисунки размером до 20 МБ.</numerusform>
        </translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Downloading pictures...</source>
        <translation>Загрузка рисунков...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s) could not be downloaded:</source>
        <translation>
            <numerusform>Не удалось загрузить %n рисунок:</numerusform>
            <numerusform>Не удалось загрузить %n рисунка:</numerusform>
            <numerusform>Не удалось загрузить %n рисунков:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FbLoadProgress</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Stop opening the book (Esc)</source>
        <translation>Прервать открытие книги (Esc)</translation>
    </message>
    <message>
        <source>Stop saving; the file stays as it was (Esc)</source>
        <translation>Прервать сохранение; файл останется прежним (Esc)</translation>
    </message>
</context>
<context>
    <name>FbMainDock</name>
    <message>
        <source>Saving</source>
        <translation>Сохранение</translation>
    </message>
    <message>
        <source>The book is loading...</source>
        <translation>Книга загружается...</translation>
    </message>
    <message>
        <source>The book is still loading; it can be saved when it is in.</source>
        <translation>Книга ещё загружается; её можно будет сохранить, когда она загрузится.</translation>
    </message>
    <message>
        <source>The book is still loading; the view changes when it is in.</source>
        <translation>Книга ещё загружается; режим сменится, когда она загрузится.</translation>
    </message>
    <message>
        <source>The book is being saved...</source>
        <translation>Книга сохраняется...</translation>
    </message>
    <message>
        <source>The book is being saved; try again when it is saved.</source>
        <translation>Книга сохраняется; повторите, когда она сохранится.</translation>
    </message>
    <message>
        <source>Go back</source>
        <translation>Вернуться</translation>
    </message>
    <message>
        <source>Save anyway</source>
        <translation>Всё равно сохранить</translation>
    </message>
    <message>
        <source>Saved like this, the book cannot be opened as a book until the error is mended.</source>
        <translation>Сохранённую так книгу нельзя будет открыть как книгу, пока ошибка не исправлена.</translation>
    </message>
    <message>
        <source>The XML text cannot be read: %1 (line %2, column %3).</source>
        <translation>Не удаётся прочитать текст XML: %1 (строка %2, столбец %3).</translation>
    </message>
    <message>
        <source>The XML text is not well-formed: %1 (line %2, column %3).</source>
        <translation>Текст XML построен неправильно: %1 (строка %2, столбец %3).</translation>
    </message>
    <message>
        <source>The XML text was changed: the undo history of the text view starts anew here.</source>
        <translation>Текст XML изменён: история отмены в текстовом режиме начинается заново.</translation>
    </message>
    <message>
        <source>The document could not be converted to XML.</source>
        <translation>Не удалось преобразовать документ в XML.</translation>
    </message>
    <message>
        <source>Line %1, column %2: %3</source>
        <translation>Строка %1, столбец %2: %3</translation>
    </message>
    <message>
        <source>it holds binary data, not text</source>
        <translation>в нём двоичные данные, а не текст</translation>
    </message>
    <message>
        <source>The book cannot be written from the text view.</source>
        <translation>Книгу нельзя записать из текстового режима.</translation>
    </message>
    <message>
        <source>Saved in UTF-8: the encoding &quot;%1&quot; that the XML declaration names is not known here.</source>
        <translation>Сохранено в UTF-8: кодировка «%1», указанная в объявлении XML, здесь неизвестна.</translation>
    </message>
    <message>
        <source>Saved in %1, the encoding the XML declaration names.</source>
        <translation>Сохранено в %1 — кодировке, указанной в объявлении XML.</translation>
    </message>
    <message>
        <source>a book written in %1 could not be read again; name another encoding in the XML declaration</source>
        <translation>книгу, записанную в %1, не удалось прочитать снова; укажите в объявлении XML другую кодировку</translation>
    </message>
    <message>
        <source>the XML declaration names %1, which cannot hold the character &quot;%2&quot; (U+%3) at line %4, column %5; name another encoding there or replace the character</source>
        <translation>в объявлении XML указана кодировка %1, в которой нет символа «%2» (U+%3) в строке %4, столбце %5; укажите там другую кодировку или замените символ</translation>
    </message>
</context>
<context>
    <name>FbMainWindow</name>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Сервис</translation>
    </message>
    <message>
        <source>Clean &amp;Up...</source>
        <translation>&amp;Очистка...</translation>
    </message>
    <message>
        <source>Repair the typography, spaces, scanning faults and structure of the book</source>
        <translation>Исправить типографику, пробелы, ошибки распознавания и структуру книги</translation>
    </message>
    <message>
        <source>Saving the book was cancelled; the file is as it was.</source>
        <translation>Сохранение книги прервано; файл остался прежним.</translation>
    </message>
    <message>
        <source>Opening the book was cancelled.</source>
        <translation>Открытие книги прервано.</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;О программе</translation>
    </message>
    <message>
        <source>&amp;Annotation</source>
        <translation>&amp;Аннотация</translation>
    </message>
    <message>
        <source>Auth&amp;or</source>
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
        <translation>Ко&amp;д</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>Огл&amp;авление</translation>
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
        <source>&amp;Hyperlink</source>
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
        <translation>Сти&amp;хотворение</translation>
    </message>
    <message>
        <source>Re&amp;do</source>
        <translation>&amp;Повторить</translation>
    </message>
    <message>
        <source>&amp;Replace...</source>
        <translation>&amp;Заменить...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>Со&amp;хранить</translation>
    </message>
    <message>
        <source>&amp;Section</source>
        <translation>&amp;Раздел</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>Настро&amp;йки</translation>
    </message>
    <message>
        <source>Sta&amp;nza</source>
        <translation>Стро&amp;фа</translation>
    </message>
    <message>
        <source>&amp;Strikethrough</source>
        <translation>&amp;Зачёркнутый</translation>
    </message>
    <message>
        <source>S&amp;ubtitle</source>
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
        <translation>Ви&amp;д</translation>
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
        <source>Book &amp;annotation...</source>
        <translation>&amp;Аннотация книги...</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2.</source>
        <translation></translation>
    </message>
    <message>
        <source>C&amp;lear format</source>
        <translation>&amp;Очистить формат</translation>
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
        <source>Create s&amp;ection</source>
        <translation>&amp;Создать раздел</translation>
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
        <source>Edit the annotation of the book</source>
        <translation>Изменить аннотацию книги</translation>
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
        <source>&amp;Make title</source>
        <translation>Сделать з&amp;аголовком</translation>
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
        <source>Pa&amp;ragraph</source>
        <translation>А&amp;бзац</translation>
    </message>
    <message>
        <source>Paste (&amp;no style)</source>
        <translation>Вставить &amp;без оформления</translation>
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
        <source>&amp;Remove section</source>
        <translation>&amp;Удалить раздел</translation>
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
        <source>Si&amp;mple text</source>
        <translation>Пр&amp;остой текст</translation>
    </message>
    <message>
        <source>Subscrip&amp;t</source>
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
        <source>Zoom &amp;in</source>
        <translation></translation>
    </message>
    <message>
        <source>Zoom ori&amp;ginal</source>
        <translation></translation>
    </message>
    <message>
        <source>Zoom &amp;out</source>
        <translation></translation>
    </message>
    <message>
        <source>Cannot read style file %1: %2.</source>
        <translation>Не удалось прочитать файл стилей %1: %2.</translation>
    </message>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>1&amp;0 %1</source>
        <translation>1&amp;0 %1</translation>
    </message>
    <message>
        <source>&amp;Clear list</source>
        <translation>&amp;Очистить список</translation>
    </message>
    <message>
        <source>Forget the recently opened files</source>
        <translation>Очистить список недавно открытых файлов</translation>
    </message>
    <message>
        <source>The file %1 no longer exists. It has been removed from the list of recent files.</source>
        <translation>Файла %1 больше нет. Он удалён из списка недавних файлов.</translation>
    </message>
    <message>
        <source>%1: only files on this computer can be opened.</source>
        <translation>%1: открывать можно только файлы на этом компьютере.</translation>
    </message>
    <message>
        <source>%1: not a file.</source>
        <translation>%1: это не файл.</translation>
    </message>
    <message>
        <source>%1: not a book (*.fb2, *.fb2.zip).</source>
        <translation>%1: это не книга (*.fb2, *.fb2.zip).</translation>
    </message>
    <message>
        <source>Some of the dropped items cannot be opened:</source>
        <translation>Некоторые из перетащенных объектов открыть нельзя:</translation>
    </message>
    <message>
        <source>FB2 books (*.fb2 *.fb2.zip *.zip)</source>
        <translation>Книги FB2 (*.fb2 *.fb2.zip *.zip)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>the document could not be written</source>
        <translation></translation>
    </message>
    <message>
        <source>&lt;b&gt;Quillfold&lt;/b&gt; is an application for creating and editing FB2-files.</source>
        <translation>&lt;b&gt;Quillfold&lt;/b&gt; — программа для создания и редактирования файлов FB2.</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Недавние файлы</translation>
    </message>
    <message>
        <source>Chec&amp;k...</source>
        <translation>Пров&amp;ерить...</translation>
    </message>
    <message>
        <source>Check Spelling as &amp;You Type</source>
        <translation>Проверять орфографию при вво&amp;де</translation>
    </message>
    <message>
        <source>Next &amp;Misspelling</source>
        <translation>С&amp;ледующая ошибка</translation>
    </message>
    <message>
        <source>Spelling &amp;Language</source>
        <translation>&amp;Язык проверки</translation>
    </message>
    <message>
        <source>New book: %1 is created when it is saved.</source>
        <translation>Новая книга: файл %1 будет создан при сохранении.</translation>
    </message>
    <message>
        <source>%1: not a book (*.fb2, *.fb2.zip) nor a document to import.</source>
        <translation>%1: это не книга (*.fb2, *.fb2.zip) и не документ для импорта.</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Imported %1.</source>
        <translation>Импортирован файл %1.</translation>
    </message>
    <message>
        <source>An export is still being written.</source>
        <translation>Экспорт ещё записывается.</translation>
    </message>
    <message>
        <source>Export to EPUB</source>
        <translation>Экспорт в EPUB</translation>
    </message>
    <message>
        <source>EPUB books (*.epub)</source>
        <translation>Книги EPUB (*.epub)</translation>
    </message>
    <message>
        <source>Exporting to %1...</source>
        <translation>Экспорт в %1...</translation>
    </message>
    <message>
        <source>The EPUB %1 was not written: %2</source>
        <translation>EPUB %1 не записан: %2</translation>
    </message>
    <message>
        <source>Export failed</source>
        <translation>Экспорт не удался</translation>
    </message>
    <message>
        <source>The book was exported to %1.</source>
        <translation>Книга экспортирована в %1.</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Экспортировано в %1</translation>
    </message>
    <message>
        <source>&amp;Import...</source>
        <translation>&amp;Импорт...</translation>
    </message>
    <message>
        <source>Make a new book of a document in another format</source>
        <translation>Сделать новую книгу из документа другого формата</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Экспорт</translation>
    </message>
    <message>
        <source>&amp;EPUB...</source>
        <translation>&amp;EPUB...</translation>
    </message>
    <message>
        <source>Write the book as an EPUB 3 book for e-readers</source>
        <translation>Записать книгу в формате EPUB 3 для электронных читалок</translation>
    </message>
    <message>
        <source>Book C&amp;over...</source>
        <translation>Обло&amp;жка книги...</translation>
    </message>
    <message>
        <source>Choose the picture of the book's cover</source>
        <translation>Выбрать картинку для обложки книги</translation>
    </message>
    <message>
        <source>Split Sectio&amp;n</source>
        <translation>&amp;Разделить раздел</translation>
    </message>
    <message>
        <source>Make what follows the caret's paragraph a section of its own</source>
        <translation>Сделать всё, что идёт после абзаца с курсором, отдельным разделом</translation>
    </message>
    <message>
        <source>Mer&amp;ge with Next Section</source>
        <translation>О&amp;бъединить со следующим разделом</translation>
    </message>
    <message>
        <source>Join the next section to the caret's section</source>
        <translation>Присоединить следующий раздел к разделу с курсором</translation>
    </message>
    <message>
        <source>P&amp;roblems</source>
        <translation>&amp;Проблемы</translation>
    </message>
    <message>
        <source>Make &amp;Notes from Markers...</source>
        <translation>&amp;Сноски из маркеров...</translation>
    </message>
    <message>
        <source>Make real notes of markers such as [1] and the notes written after them</source>
        <translation>Сделать настоящие сноски из маркеров вида [1] и написанных после них примечаний</translation>
    </message>
    <message>
        <source>Ren&amp;umber Titles...</source>
        <translation>&amp;Перенумеровать заголовки...</translation>
    </message>
    <message>
        <source>Give the selected sections numbered titles after a pattern</source>
        <translation>Дать выделенным разделам нумерованные заголовки по шаблону</translation>
    </message>
</context>
<context>
    <name>FbNetworkAccessManager</name>
    <message>
        <source>Access to %1 is not allowed.</source>
        <translation>Доступ к %1 запрещён.</translation>
    </message>
    <message>
        <source>unreadable (not valid base64)</source>
        <translation>не читается (неправильный base64)</translation>
    </message>
</context>
<context>
    <name>FbNodeDlg</name>
    <message>
        <source>&quot;%1&quot; is not allowed here.</source>
        <translation>«%1» здесь не допускается.</translation>
    </message>
    <message>
        <source>Insert tag</source>
        <translation>Вставка тега</translation>
    </message>
    <message>
        <source>Tag name:</source>
        <translation>Имя тега:</translation>
    </message>
    <message>
        <source>"%1" is not a valid tag name.</source>
        <translation>«%1» — недопустимое имя тега.</translation>
    </message>
</context>
<context>
    <name>FbNodeEditDlg</name>
    <message>
        <source>Modify tag</source>
        <translation>Изменение тега</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Значение:</translation>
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
    <name>FbNotes</name>
    <message>
        <source>The footnote's formatting could not be read; its plain text is used.</source>
        <translation>Не удалось прочитать оформление сноски; используется её простой текст.</translation>
    </message>
    <message>
        <source>The book has no footnote "%1".</source>
        <translation>В книге нет сноски «%1».</translation>
    </message>
    <message>
        <source>Insert footnote</source>
        <translation>Вставить сноску</translation>
    </message>
    <message>
        <source>A footnote link goes into a paragraph of the text: put the caret into one.</source>
        <translation>Ссылка на сноску вставляется в абзац текста: поставьте курсор в абзац.</translation>
    </message>
    <message>
        <source>Renumber notes</source>
        <translation>Перенумеровать сноски</translation>
    </message>
    <message>
        <source>Remove unused notes</source>
        <translation>Удалить неиспользуемые сноски</translation>
    </message>
    <message>
        <source>Make notes from markers</source>
        <translation>Сделать сноски из маркеров</translation>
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
    <name>FbOutputFile</name>
    <message>
        <source>%1 is not a regular file; it is not replaced</source>
        <translation>%1 не является обычным файлом; он не заменяется</translation>
    </message>
    <message>
        <source>%1; its previous content is kept in %2</source>
        <translation>%1; прежнее содержимое сохранено в %2</translation>
    </message>
</context>
<context>
    <name>FbReadHandler</name>
    <message>
        <source>Text stands straight in a table, outside its cells; it is put into a cell of its own.</source>
        <translation>Текст стоит прямо в таблице, вне её ячеек; он помещён в отдельную ячейку.</translation>
    </message>
    <message>
        <source>A paragraph inside another one has the attribute %1=&quot;%2&quot;, which the outer element has with another value; the outer one&apos;s value is kept.</source>
        <translation>У абзаца внутри другого абзаца есть атрибут %1=«%2», который у внешнего элемента задан с другим значением; сохранено значение внешнего.</translation>
    </message>
    <message>
        <source>The file is not an FB2 file.</source>
        <translation>Файл не является книгой FB2.</translation>
    </message>
    <message>
        <source>Reading was cancelled.</source>
        <translation>Чтение прервано.</translation>
    </message>
    <message>
        <source>The elements are nested more than %1 levels deep.</source>
        <translation>Вложенность элементов превышает предел (уровней: %1).</translation>
    </message>
    <message>
        <source>The entities of the document expand to more than %1 characters.</source>
        <translation>Раскрытые сущности документа превышают предел (символов: %1).</translation>
    </message>
    <message>
        <source>The entity "%1" is not declared or is external; it is not read.</source>
        <translation>Сущность «%1» не объявлена или является внешней; она не читается.</translation>
    </message>
    <message>
        <source>Another picture already has the id "%1"; this one is kept as "%2" among the pictures of the book, and is saved with the book once the text shows it.</source>
        <translation>Идентификатор «%1» уже есть у другой картинки; эта сохранена среди картинок книги как «%2» и будет записана в книгу, когда появится в тексте.</translation>
    </message>
    <message>
        <source>The pictures of the book could not be read.</source>
        <translation>Не удалось прочитать иллюстрации книги.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; is not valid base64; its text is kept as it stands, and it cannot be shown.</source>
        <translation>Картинка «%1» — неправильный base64; её текст сохраняется как есть, показать её нельзя.</translation>
    </message>
    <message>
        <source>The element &lt;%1&gt; stands straight in a table, outside its cells; it is put into a cell of its own.</source>
        <translation>Элемент &lt;%1&gt; стоит прямо в таблице, вне её ячеек; он помещён в отдельную ячейку.</translation>
    </message>
    <message>
        <source>A link stands inside another link, which the text view cannot hold: the outer link ends where the inner one begins, and what follows the inner link is no longer part of a link.</source>
        <translation>Ссылка стоит внутри другой ссылки, чего текстовый режим не допускает: внешняя ссылка кончается там, где начинается внутренняя, а то, что идёт после внутренней, уже не входит в ссылку.</translation>
    </message>
    <message>
        <source>An empty line stands inside a paragraph; the paragraph is split in two there.</source>
        <translation>Пустая строка стоит внутри абзаца; в этом месте абзац разделён на два.</translation>
    </message>
    <message>
        <source>An empty line stands inside a paragraph, within an inline element; it is left out, and a space keeps the words apart.</source>
        <translation>Пустая строка стоит внутри абзаца, в строчном элементе; она пропущена, а слова разделены пробелом.</translation>
    </message>
    <message>
        <source>The processing instruction &quot;%1&quot; before the root element is not kept.</source>
        <translation>Инструкция обработки «%1» перед корневым элементом не сохраняется.</translation>
    </message>
</context>
<context>
    <name>FbReadLimits</name>
    <message>
        <source>The text runs on for more than %1 characters without white space; such a book cannot be edited.</source>
        <translation>Текст идёт без пробелов дольше %1 символов; такую книгу нельзя редактировать.</translation>
    </message>
    <message>
        <source>A name is longer than %1 characters.</source>
        <translation>Имя длиннее %1 символов.</translation>
    </message>
    <message>
        <source>A paragraph holds more than %1 elements; such a book cannot be edited.</source>
        <translation>Абзац содержит больше %1 элементов; такую книгу нельзя редактировать.</translation>
    </message>
    <message>
        <source>An element has more than %1 attributes.</source>
        <translation>У элемента больше %1 атрибутов.</translation>
    </message>
</context>
<context>
    <name>FbRecoveryPrompt</name>
    <message>
        <source>a new book</source>
        <translation>новой книги</translation>
    </message>
    <message>
        <source>Quillfold found a recovery copy of %1 with changes that were never saved. It was written on %2.</source>
        <translation>Quillfold нашёл резервную копию %1 с несохранёнными изменениями. Она записана %2.</translation>
    </message>
    <message>
        <source>Recover opens the copy; saving it then writes the book. Discard deletes the copy. Later keeps it for another time.</source>
        <translation>«Восстановить» открывает копию, и сохранение запишет книгу. «Удалить» стирает копию. «Позже» оставляет её до другого раза.</translation>
    </message>
    <message>
        <source>&amp;Recover</source>
        <translation>&amp;Восстановить</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Удалить</translation>
    </message>
    <message>
        <source>&amp;Later</source>
        <translation>&amp;Позже</translation>
    </message>
    <message>
        <source>Delete the recovery copy of %1? Its unsaved changes will be lost.</source>
        <translation>Удалить резервную копию %1? Её несохранённые изменения будут потеряны.</translation>
    </message>
</context>
<context>
    <name>FbRecoveryStore</name>
    <message>
        <source>the folder cannot be created</source>
        <translation>папку нельзя создать</translation>
    </message>
    <message>
        <source>the folder cannot be written</source>
        <translation>в папку нельзя записывать</translation>
    </message>
    <message>
        <source>the description is not an object</source>
        <translation>описание не является объектом</translation>
    </message>
    <message>
        <source>the description lacks the file name, the encoding or the time</source>
        <translation>в описании нет имени файла, кодировки или времени</translation>
    </message>
    <message>
        <source>it is not an FB2 book</source>
        <translation>это не книга FB2</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>строка %1: %2</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>она пуста</translation>
    </message>
    <message>
        <source>The recovery copy %1 cannot be read (%2); it is kept in %3.</source>
        <translation>Резервную копию %1 не удаётся прочитать (%2); она сохранена в %3.</translation>
    </message>
</context>
<context>
    <name>FbReplaceDlg</name>
    <message>
        <source>The replaced text is no longer in the page.</source>
        <translation>Заменяемого текста на странице уже нет.</translation>
    </message>
    <message>
        <source>The page did not take the new text.</source>
        <translation>Страница не приняла новый текст.</translation>
    </message>
    <message>
        <source>The page cannot search its text.</source>
        <translation>Поиск по тексту страницы невозможен.</translation>
    </message>
    <message>
        <source>Find and Replace</source>
        <translation>Поиск и замена</translation>
    </message>
    <message>
        <source>&amp;Find what:</source>
        <translation>&amp;Найти:</translation>
    </message>
    <message>
        <source>Replace &amp;with:</source>
        <translation>За&amp;менить на:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>&amp;Match case</source>
        <translation>&amp;Учитывать регистр</translation>
    </message>
    <message>
        <source>Whole w&amp;ords</source>
        <translation>&amp;Слово целиком</translation>
    </message>
    <message>
        <source>Regular e&amp;xpression</source>
        <translation>&amp;Регулярное выражение</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Направление</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>Вв&amp;ерх</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>Вн&amp;из</translation>
    </message>
    <message>
        <source>Find &amp;next</source>
        <translation>Найти &amp;далее</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Заменить</translation>
    </message>
    <message>
        <source>Replace &amp;all</source>
        <translation>Заменить &amp;все</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Invalid regular expression: %1 (at character %2)</source>
        <translation>Неверное регулярное выражение: %1 (символ %2)</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Не найдено</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Replaced; no further match</source>
        <translation>Заменено; больше совпадений нет</translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation>Заменить все</translation>
    </message>
    <message>
        <source>The text could not be changed.</source>
        <translation>Не удалось изменить текст.</translation>
    </message>
    <message numerus="yes">
        <source>%n replacement(s)</source>
        <translation>
            <numerusform>%n замена</numerusform>
            <numerusform>%n замены</numerusform>
            <numerusform>%n замен</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FbSaveDialog</name>
    <message>
        <source>Zipped fiction book files (*.fb2.zip)</source>
        <translation>Сжатые книги FictionBook (*.fb2.zip)</translation>
    </message>
    <message>
        <source>Fiction book files (*.fb2)</source>
        <translation>Книги FictionBook (*.fb2)</translation>
    </message>
    <message>
        <source>Any files (*.*)</source>
        <translation>Все файлы (*.*)</translation>
    </message>
    <message>
        <source>&amp;Encoding</source>
        <translation>&amp;Кодировка</translation>
    </message>
</context>
<context>
    <name>FbSaveHandler</name>
    <message>
        <source>The tag &lt;html&gt; was not found.</source>
        <translation>Тег &lt;html&gt; не найден.</translation>
    </message>
    <message>
        <source>Edited in %1, %2</source>
        <translation>Отредактировано в %1, %2</translation>
    </message>
    <message>
        <source>%1 — edited in %2, %3</source>
        <translation>%1 — отредактировано в %2, %3</translation>
    </message>
</context>
<context>
    <name>FbSchemaHandler</name>
    <message>
        <source>The link '#%1' leads to no element of the document.</source>
        <translation>Ссылка «#%1» не ведёт ни к одному элементу документа.</translation>
    </message>
    <message>
        <source>The id '%1' is already used by an earlier element; each id must be unique.</source>
        <translation>Идентификатор «%1» уже занят одним из предыдущих элементов; идентификаторы должны быть уникальны.</translation>
    </message>
    <message>
        <source>The document is valid.</source>
        <translation>Документ соответствует схеме.</translation>
    </message>
    <message>
        <source>1 error: %1</source>
        <translation>1 ошибка: %1</translation>
    </message>
    <message>
        <source>%1 errors; first: %2</source>
        <translation>Ошибок: %1; первая: %2</translation>
    </message>
    <message>
        <source>The schema '%1' is not among the program's resources.</source>
        <translation>Схемы «%1» нет среди ресурсов программы.</translation>
    </message>
    <message>
        <source>The schema refers to '%1', which is not among the program's resources; it is not read.</source>
        <translation>Схема ссылается на «%1», которого нет среди ресурсов программы; он не читается.</translation>
    </message>
    <message>
        <source>The schema '%1' cannot be loaded.</source>
        <translation>Не удалось загрузить схему «%1».</translation>
    </message>
    <message>
        <source>The document is empty.</source>
        <translation>Документ пуст.</translation>
    </message>
    <message>
        <source>Out of memory.</source>
        <translation>Недостаточно памяти.</translation>
    </message>
    <message>
        <source>The archive holds no FB2 book.</source>
        <translation>В архиве нет книги FB2.</translation>
    </message>
    <message>
        <source>Schema is not valid: </source>
        <translation>Схема недействительна: </translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>предупреждение: </translation>
    </message>
    <message>
        <source>The document is not valid.</source>
        <translation>Документ не соответствует схеме.</translation>
    </message>
    <message>
        <source>The root element '%1' has no namespace; the schema declares no such root.</source>
        <translation>Корневой элемент «%1» не имеет пространства имён; схема не объявляет такого корня.</translation>
    </message>
    <message>
        <source>The root element '%1' in the namespace '%2' is not declared by the schema; the namespace may be wrong.</source>
        <translation>Корневой элемент «%1» в пространстве имён «%2» не объявлен в схеме; возможно, пространство имён указано неверно.</translation>
    </message>
    <message>
        <source>Element '%1' is not expected here.</source>
        <translation>Элемент «%1» здесь не ожидается.</translation>
    </message>
    <message>
        <source>Element '%1' is not expected here; expected: %2</source>
        <translation>Элемент «%1» здесь не ожидается; ожидается: %2</translation>
    </message>
    <message>
        <source>Element '%1' is incomplete; expected: %2</source>
        <translation>Элемент «%1» неполон; ожидается: %2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>и ещё %1</translation>
    </message>
    <message>
        <source>The value '%1' of element '%2' is not one the schema allows: %3</source>
        <translation>Значение «%1» элемента «%2» не входит в число допустимых схемой: %3</translation>
    </message>
    <message>
        <source>The value '%1' of the attribute '%2' of element '%3' is not one the schema allows: %4</source>
        <translation>Значение «%1» атрибута «%2» элемента «%3» не входит в число допустимых схемой: %4</translation>
    </message>
    <message>
        <source>Element '%1' may not have the attribute '%2'.</source>
        <translation>Элементу «%1» не разрешён атрибут «%2».</translation>
    </message>
    <message>
        <source>Element '%1' lacks the required attribute '%2'.</source>
        <translation>У элемента «%1» нет обязательного атрибута «%2».</translation>
    </message>
    <message>
        <source>The value of the attribute '%2' of element '%1' is not allowed: %3</source>
        <translation>Значение атрибута «%2» элемента «%1» недопустимо: %3</translation>
    </message>
    <message>
        <source>The content of element '%1' is not allowed: %2</source>
        <translation>Содержимое элемента «%1» недопустимо: %2</translation>
    </message>
    <message>
        <source>The entity '%1' is not declared in the book; the DTD '%2' outside it, which may declare it, is not read.</source>
        <translation>Сущность «%1» не объявлена в книге; внешний DTD «%2», в котором она может быть объявлена, не читается.</translation>
    </message>
    <message>
        <source>The picture '%1' is a remote one: it is not part of the book, is not shown and stays a link.</source>
        <translation>Картинка «%1» — удалённая: она не входит в книгу, не показывается и остаётся ссылкой.</translation>
    </message>
</context>
<context>
    <name>FbSetup</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Default font:</source>
        <translation>Шрифт по умолчанию:</translation>
    </message>
    <message>
        <source>Font si&amp;ze:</source>
        <translation>&amp;Размер шрифта:</translation>
    </message>
    <message>
        <source>The size of the text view&apos;s font</source>
        <translation>Размер шрифта текста книги</translation>
    </message>
    <message>
        <source> pt</source>
        <translation> пт</translation>
    </message>
    <message>
        <source>Style file name:</source>
        <translation>Файл стилей:</translation>
    </message>
    <message>
        <source>&amp;Autosave every:</source>
        <translation>&amp;Автосохранение каждые:</translation>
    </message>
    <message>
        <source>Minutes between two recovery copies of a book with unsaved changes; Off writes none.</source>
        <translation>Минуты между двумя резервными копиями книги с несохранёнными изменениями; «Выкл.» — копии не пишутся.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source> min</source>
        <translation> мин</translation>
    </message>
    <message>
        <source>When an edited book is saved, its document version goes up by 0.1 and its history gets a line naming the new version and the day.</source>
        <translation>При сохранении изменённой книги версия документа увеличивается на 0,1, а в историю добавляется строка с новой версией и датой.</translation>
    </message>
    <message>
        <source>Update document &amp;version and history on save</source>
        <translation>Обновлять &amp;версию документа и историю при сохранении</translation>
    </message>
    <message>
        <source>When deleted text held the last reference to a note, ask whether the note should go too.</source>
        <translation>Если в удалённом тексте была последняя ссылка на сноску, спросить, удалить ли и сноску.</translation>
    </message>
    <message>
        <source>Offer to delete a &amp;note when its last reference is deleted</source>
        <translation>Предлагать удалить &amp;сноску, когда удалена последняя ссылка на неё</translation>
    </message>
</context>
<context>
    <name>FbSpellSession</name>
    <message>
        <source>No spelling dictionary for the language &quot;%1&quot;: spell checking is off</source>
        <translation>Нет орфографического словаря для языка «%1»: проверка орфографии отключена</translation>
    </message>
    <message>
        <source>Spelling: %1</source>
        <translation>Орфография: %1</translation>
    </message>
    <message>
        <source>No spelling dictionary for this document</source>
        <translation>Для этого документа нет орфографического словаря</translation>
    </message>
    <message>
        <source>Misspelled: %1</source>
        <translation>Ошибка: %1</translation>
    </message>
    <message>
        <source>Reached the end of the book; continued from the start: %1</source>
        <translation>Достигнут конец книги; поиск продолжен с начала: %1</translation>
    </message>
    <message>
        <source>No misspellings</source>
        <translation>Ошибок не найдено</translation>
    </message>
    <message>
        <source>No dictionaries installed</source>
        <translation>Словари не установлены</translation>
    </message>
    <message>
        <source>(No suggestions)</source>
        <translation>(Нет вариантов)</translation>
    </message>
    <message>
        <source>Add to Dictionary</source>
        <translation>Добавить в словарь</translation>
    </message>
    <message>
        <source>Ignore All</source>
        <translation>Пропускать везде</translation>
    </message>
</context>
<context>
    <name>FbSpeller</name>
    <message>
        <source>Cannot save the personal word list %1: %2</source>
        <translation>Не удалось сохранить личный словарь %1: %2</translation>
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
    <message>
        <source>Web inspector</source>
        <translation>Веб-инспектор</translation>
    </message>
    <message>
        <source>Insert hyperlink</source>
        <translation>Вставка гиперссылки</translation>
    </message>
    <message>
        <source>URL:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>Problems</source>
        <translation>Проблемы</translation>
    </message>
    <message>
        <source>Split Section</source>
        <translation>Разделение раздела</translation>
    </message>
    <message>
        <source>Title of the new section (may be empty):</source>
        <translation>Заголовок нового раздела (можно оставить пустым):</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>Больше не спрашивать</translation>
    </message>
</context>
<context>
    <name>FbTextPage</name>
    <message>
        <source>Laying out</source>
        <translation>Вёрстка</translation>
    </message>
    <message>
        <source>Reading</source>
        <translation>Чтение</translation>
    </message>
    <message>
        <source>Remove section</source>
        <translation>Удалить раздел</translation>
    </message>
    <message>
        <source>Append section</source>
        <translation>Добавить раздел</translation>
    </message>
    <message>
        <source>Insert title</source>
        <translation>Вставить заголовок</translation>
    </message>
    <message>
        <source>Append body</source>
        <translation>Добавить тело книги</translation>
    </message>
    <message>
        <source>Insert subtitle</source>
        <translation>Вставить подзаголовок</translation>
    </message>
    <message>
        <source>Insert poem</source>
        <translation>Вставить стихотворение</translation>
    </message>
    <message>
        <source>Append stanza</source>
        <translation>Добавить строфу</translation>
    </message>
    <message>
        <source>Insert epigraph</source>
        <translation>Вставить эпиграф</translation>
    </message>
    <message>
        <source>Insert annotation</source>
        <translation>Вставить аннотацию</translation>
    </message>
    <message>
        <source>Insert author</source>
        <translation>Вставить автора</translation>
    </message>
    <message>
        <source>Insert date</source>
        <translation>Вставить дату</translation>
    </message>
    <message>
        <source>Insert text</source>
        <translation>Вставить текст</translation>
    </message>
    <message>
        <source>Insert cite</source>
        <translation>Вставить цитату</translation>
    </message>
    <message>
        <source>Mark as code</source>
        <translation>Пометить как код</translation>
    </message>
    <message>
        <source>Remove code</source>
        <translation>Снять пометку кода</translation>
    </message>
    <message>
        <source>Create &lt;%1&gt;</source>
        <translation>Создать &lt;%1&gt;</translation>
    </message>
    <message>
        <source>Every element around the caret that may have a title has one</source>
        <translation>У всех элементов вокруг курсора, которым положен заголовок, он уже есть</translation>
    </message>
    <message>
        <source>A subtitle belongs among the text of a section</source>
        <translation>Подзаголовку место среди текста раздела</translation>
    </message>
    <message>
        <source>A poem belongs among the text of a section</source>
        <translation>Стихотворению место среди текста раздела</translation>
    </message>
    <message>
        <source>An author belongs to a poem, a cite or an epigraph</source>
        <translation>Автор бывает только у стихотворения, цитаты или эпиграфа</translation>
    </message>
    <message>
        <source>A date belongs to a poem, which has one at most</source>
        <translation>Дата бывает только у стихотворения, и не больше одной</translation>
    </message>
    <message>
        <source>FB2 allows no &lt;%1&gt; here</source>
        <translation>Здесь FB2 не допускает &lt;%1&gt;</translation>
    </message>
    <message>
        <source>The content of this section has no place in the one around it</source>
        <translation>Содержимому этого раздела нет места в объемлющем разделе</translation>
    </message>
    <message>
        <source>A section holds either text or sections. The text before and after the selection becomes sections of its own, without titles.</source>
        <translation>Раздел содержит либо текст, либо подразделы. Текст до и после выделения станет отдельными разделами без заголовков.</translation>
    </message>
</context>
<context>
    <name>FbTreeModel</name>
    <message>
        <source>Move section</source>
        <translation>Переместить раздел</translation>
    </message>
    <message>
        <source>Only sections of this book can be moved in its contents.</source>
        <translation>В оглавлении книги можно перемещать только её собственные разделы.</translation>
    </message>
    <message>
        <source>Only sections can be moved in the contents.</source>
        <translation>В оглавлении можно перемещать только разделы.</translation>
    </message>
    <message>
        <source>A section can only go into a body or into another section.</source>
        <translation>Раздел можно поместить только в тело книги или в другой раздел.</translation>
    </message>
    <message>
        <source>A section cannot go into itself or into a section it holds.</source>
        <translation>Раздел нельзя поместить в него самого или во вложенный в него раздел.</translation>
    </message>
    <message>
        <source>This section holds text; a section holds either text or sections.</source>
        <translation>В этом разделе есть текст, а раздел содержит либо текст, либо подразделы.</translation>
    </message>
    <message>
        <source>Sections go after the title, epigraphs and picture, not among them.</source>
        <translation>Подразделы идут после заголовка, эпиграфов и картинки, а не среди них.</translation>
    </message>
    <message>
        <source>A body cannot be left without sections.</source>
        <translation>Тело книги нельзя оставить без разделов.</translation>
    </message>
    <message>
        <source>The section they leave would keep its title or epigraph with nothing after it.</source>
        <translation>В разделе, из которого они уходят, остались бы заголовок или эпиграф, за которыми ничего нет.</translation>
    </message>
    <message>
        <source>Move sections</source>
        <translation>Переместить разделы</translation>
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
    <message>
        <source>+ Simple text</source>
        <translation>+ Простой текст</translation>
    </message>
    <message>
        <source>Insert author</source>
        <translation>Вставить автора</translation>
    </message>
    <message>
        <source>Insert epigraph</source>
        <translation>Вставить эпиграф</translation>
    </message>
    <message>
        <source>Insert image</source>
        <translation>Вставить картинку</translation>
    </message>
    <message>
        <source>Insert annotation</source>
        <translation>Вставить аннотацию</translation>
    </message>
    <message>
        <source>Insert stanza</source>
        <translation>Вставить строфу</translation>
    </message>
    <message>
        <source>Insert date</source>
        <translation>Вставить дату</translation>
    </message>
    <message>
        <source>The copied element cannot stand here.</source>
        <translation>Скопированный элемент нельзя вставить в это место.</translation>
    </message>
    <message>
        <source>Paste element</source>
        <translation>Вставить элемент</translation>
    </message>
    <message>
        <source>Insert text</source>
        <translation>Вставить текст</translation>
    </message>
</context>
<context>
    <name>FbXmlDecoder</name>
    <message>
        <source>The encoding "%1" is not known.</source>
        <translation>Неизвестная кодировка «%1».</translation>
    </message>
    <message>
        <source>Byte 0x%1 is not valid in %2, the encoding in which the book is read.</source>
        <translation>Байт 0x%1 недопустим в кодировке %2, в которой читается книга.</translation>
    </message>
    <message>
        <source>The bytes here are not valid in %1, the encoding in which the book is read.</source>
        <translation>Байты в этом месте недопустимы в кодировке %1, в которой читается книга.</translation>
    </message>
    <message>
        <source>The book says it is in %1, but its bytes read as Cyrillic text in UTF-8; read in %1 its letters may come out garbled. If they do, reopen it in UTF-8.</source>
        <translation>Книга объявлена в кодировке %1, но её байты читаются как кириллический текст в UTF-8; прочитанная в %1, она может показать искажённые буквы. Если так, откройте её заново в UTF-8.</translation>
    </message>
    <message>
        <source>The character U+%1 is not allowed in XML.</source>
        <translation>Символ U+%1 недопустим в XML.</translation>
    </message>
    <message>
        <source>The character reference %1 stands for a character not allowed in XML.</source>
        <translation>Ссылка на символ %1 обозначает символ, недопустимый в XML.</translation>
    </message>
</context>
<context>
    <name>FbXmlError</name>
    <message>
        <source>The file is not an FB2 book: %1 (line %2, column %3).</source>
        <translation>Файл не является книгой FB2: %1 (строка %2, столбец %3).</translation>
    </message>
    <message>
        <source>a character stands where XML does not allow it</source>
        <translation>здесь стоит символ, недопустимый в XML</translation>
    </message>
    <message>
        <source>a comment is not closed properly</source>
        <translation>комментарий не закрыт как следует</translation>
    </message>
    <message>
        <source>a processing instruction (&quot;&lt;?...?&gt;&quot;) has a wrong name</source>
        <translation>у инструкции обработки («&lt;?...?&gt;») неверное имя</translation>
    </message>
    <message>
        <source>a tag or attribute name is missing or starts with a character a name may not start with</source>
        <translation>имя тега или атрибута пропущено или начинается с недопустимого символа</translation>
    </message>
    <message>
        <source>an &quot;&amp;&quot; does not start a valid entity or character reference (write &quot;&amp;amp;&quot; for the character)</source>
        <translation>знак «&amp;» не начинает правильную ссылку на сущность или символ (сам знак записывается как «&amp;amp;»)</translation>
    </message>
    <message>
        <source>an end tag does not match the element it closes</source>
        <translation>закрывающий тег не соответствует закрываемому элементу</translation>
    </message>
    <message>
        <source>an entity is used where XML does not allow it</source>
        <translation>сущность использована там, где XML этого не допускает</translation>
    </message>
    <message>
        <source>an entity refers to itself</source>
        <translation>сущность ссылается сама на себя</translation>
    </message>
    <message>
        <source>it is XML, but its outermost element is not FictionBook</source>
        <translation>это XML, но его внешний элемент — не FictionBook</translation>
    </message>
    <message>
        <source>the XML declaration at the start is broken</source>
        <translation>объявление XML в начале испорчено</translation>
    </message>
    <message>
        <source>the document type declaration is broken</source>
        <translation>объявление типа документа испорчено</translation>
    </message>
    <message>
        <source>the markup inside an element is broken</source>
        <translation>разметка внутри элемента испорчена</translation>
    </message>
    <message>
        <source>the text ends before the book does (the file may be cut short)</source>
        <translation>текст кончается раньше книги (возможно, файл обрезан)</translation>
    </message>
    <message>
        <source>the text has more than one document type declaration</source>
        <translation>в тексте больше одного объявления типа документа</translation>
    </message>
    <message>
        <source>the text is not XML markup here (a tag is broken, or text stands outside the book&apos;s element)</source>
        <translation>здесь текст не является разметкой XML (тег испорчен или текст стоит вне элемента книги)</translation>
    </message>
    <message>
        <source>The book ends too early, the file may be cut short: it is not well-formed XML (line %1, column %2).</source>
        <translation>Книга обрывается раньше времени, файл, возможно, обрезан: это не правильно построенный XML (строка %1, столбец %2).</translation>
    </message>
</context>
<context>
    <name>FbZip</name>
    <message>
        <source>input or output error</source>
        <translation>ошибка ввода-вывода</translation>
    </message>
    <message>
        <source>it is not a zip archive, or a damaged one</source>
        <translation>это не zip-архив или архив повреждён</translation>
    </message>
    <message>
        <source>the checksum of the unpacked data is wrong, the archive is damaged</source>
        <translation>неверная контрольная сумма распакованных данных, архив повреждён</translation>
    </message>
    <message>
        <source>the packed data is damaged</source>
        <translation>сжатые данные повреждены</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>недостаточно памяти</translation>
    </message>
    <message>
        <source>the zip library failed</source>
        <translation>сбой библиотеки zip</translation>
    </message>
    <message>
        <source>%1 (QuaZip error %2)</source>
        <translation>%1 (ошибка QuaZip %2)</translation>
    </message>
    <message>
        <source>The archive %1 holds no FB2 book.</source>
        <translation>В архиве %1 нет книги FB2.</translation>
    </message>
    <message>
        <source>The archive %1 cannot be read: %2.</source>
        <translation>Не удалось прочитать архив %1: %2.</translation>
    </message>
    <message>
        <source>The archive %1 holds several FB2 books (%2); it can be opened only when it holds one.</source>
        <translation>В архиве %1 несколько книг FB2 (%2); открыть можно только архив с одной книгой.</translation>
    </message>
    <message>
        <source>The book %1 in the archive %2 is protected by a password.</source>
        <translation>Книга %1 в архиве %2 защищена паролем.</translation>
    </message>
    <message>
        <source>The book %1 in the archive %2 is larger than %3 MB unpacked; it is not opened.</source>
        <translation>Книга %1 в архиве %2 в распакованном виде больше %3 МБ; она не открывается.</translation>
    </message>
    <message>
        <source>The book %1 in the archive %2 is %3 MB unpacked, more than the limit of %4 MB; it is not opened.</source>
        <translation>Книга %1 в архиве %2 в распакованном виде занимает %3 МБ, больше предела в %4 МБ; она не открывается.</translation>
    </message>
    <message>
        <source>The book %1 in the archive %2 cannot be unpacked: %3.</source>
        <translation>Не удалось распаковать книгу %1 из архива %2: %3.</translation>
    </message>
    <message>
        <source>The archive for %1 cannot be made: %2.</source>
        <translation>Не удалось создать архив для %1: %2.</translation>
    </message>
    <message>
        <source>The book %1 is %2 MB, more than the limit of %3 MB; it is not opened.</source>
        <translation>Книга %1 занимает %2 МБ, больше предела в %3 МБ; она не открывается.</translation>
    </message>
    <message>
        <source>The book %1 is larger than %2 MB; it is not opened.</source>
        <translation>Книга %1 больше %2 МБ; она не открывается.</translation>
    </message>
    <message>
        <source>method %1</source>
        <translation>метод %1</translation>
    </message>
    <message>
        <source>The book %1 in the archive %2 is packed with a compression method this program cannot unpack (%3); it is not opened.</source>
        <translation>Книга %1 в архиве %2 сжата методом, который программа не умеет распаковывать (%3); она не открывается.</translation>
    </message>
    <message>
        <source>The archive %1 cannot be made again: %2.</source>
        <translation>Не удалось заново создать архив %1: %2.</translation>
    </message>
    <message>
        <source>%1 The book is saved in an archive of its own; the other files of the archive it was read from are not in it.</source>
        <translation>%1 Книга сохранена в отдельный архив; остальных файлов архива, из которого она прочитана, в нём нет.</translation>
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
        <source>Cannot write file %1: %2.</source>
        <translation></translation>
    </message>
    <message>
        <source>Unknown image format: %1</source>
        <translation>Неизвестный формат картинки: %1</translation>
    </message>
    <message>
        <source>Cut the current selection's contents to the clipboard</source>
        <translation></translation>
    </message>
    <message>
        <source>Copy the current selection's contents to the clipboard</source>
        <translation></translation>
    </message>
    <message>
        <source>Paste the clipboard's contents into the current selection</source>
        <translation></translation>
    </message>
    <message>
        <source>Warning at line %1, column %2: %3</source>
        <translation>Предупреждение в строке %1, столбце %2: %3</translation>
    </message>
    <message>
        <source>The comment &quot;%1&quot; holds the character %2 (U+%3), which %4 cannot encode, and a comment cannot hold a character reference; choose an encoding that has it, such as UTF-8, or give --force to write the reference as text.</source>
        <translation>В комментарии «%1» есть символ %2 (U+%3), которого нет в кодировке %4, а ссылку на символ комментарий содержать не может; выберите кодировку, в которой он есть, например UTF-8, или укажите --force, чтобы записать ссылку как текст.</translation>
    </message>
</context>
<context>
    <name>FbLibraryOutput</name>
    <message>
        <source>warning: </source>
        <translation>предупреждение: </translation>
    </message>
    <message>
        <source>written as %1</source>
        <translation>записана как %1</translation>
    </message>
</context>
<context>
    <name>FbLibraryShard</name>
    <message>
        <source>--shard needs K/N with 1 &lt;= K &lt;= N, such as 2/8; &quot;%1&quot; is not one.</source>
        <translation>Для --shard нужно K/N при 1 &lt;= K &lt;= N, например 2/8; «%1» не таково.</translation>
    </message>
</context>
<context>
    <name>FbLibraryCheck</name>
    <message>
        <source>The document is not valid.</source>
        <translation>Документ не соответствует схеме.</translation>
    </message>
</context>
<context>
    <name>FbLibrarySummary</name>
    <message>
        <source>%1 books: %2 valid, %3 invalid, %4 unreadable.</source>
        <translation>Книг: %1; соответствуют схеме: %2, не соответствуют: %3, не прочитаны: %4.</translation>
    </message>
    <message>
        <source>%1 books already in the report were skipped; %2 of them are not valid.</source>
        <translation>Пропущено книг, уже записанных в отчёт: %1; из них не соответствуют схеме: %2.</translation>
    </message>
    <message>
        <source>Errors, by the number of books that have them:</source>
        <translation>Ошибки по числу книг, в которых они есть:</translation>
    </message>
    <message>
        <source>and %1 more kinds of errors.</source>
        <translation>и ещё видов ошибок: %1.</translation>
    </message>
    <message>
        <source>%1 s, %2 books per second.</source>
        <translation>%1 с, книг в секунду: %2.</translation>
    </message>
    <message>
        <source>%1 books: %2 written, %3 not valid and not written, %4 failed.</source>
        <translation>Книг: %1; записано: %2, не соответствуют схеме и не записаны: %3, не удалось: %4.</translation>
    </message>
</context>
<context>
    <name>FbLibraryRun</name>
    <message>
        <source>Schema is not valid: </source>
        <translation>Схема недействительна: </translation>
    </message>
    <message>
        <source>The report %1 cannot be written: %2.
</source>
        <translation>Нельзя записать отчёт %1: %2.
</translation>
    </message>
    <message>
        <source>%1 of %2 books</source>
        <translation>%1 из %2 книг</translation>
    </message>
    <message>
        <source>%1 books done</source>
        <translation>книг готово: %1</translation>
    </message>
    <message>
        <source>, %1 per second</source>
        <translation>, %1 в секунду</translation>
    </message>
    <message>
        <source>, %1 left</source>
        <translation>, осталось %1</translation>
    </message>
    <message>
        <source>The results cannot be written: %1; the run is stopped.
</source>
        <translation>Нельзя записать результаты: %1; проверка остановлена.
</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>неизвестная ошибка</translation>
    </message>
    <message>
        <source>Stopped after %1 books.
</source>
        <translation>Остановлено после книг: %1.
</translation>
    </message>
    <message>
        <source>Stopped after %1 books; the same command with --resume %2 goes on from there.
</source>
        <translation>Остановлено после книг: %1; та же команда с --resume %2 продолжит с этого места.
</translation>
    </message>
</context>
<context>
    <name>FbLibrarySource</name>
    <message>
        <source>The book is larger than %1 MB unpacked; it is not read.</source>
        <translation>Распакованная книга больше %1 МБ; она не читается.</translation>
    </message>
    <message>
        <source>The entry is protected by a password.</source>
        <translation>Запись защищена паролем.</translation>
    </message>
    <message>
        <source>The entry cannot be found in the archive.</source>
        <translation>Запись не найдена в архиве.</translation>
    </message>
    <message>
        <source>The entry cannot be unpacked: %1.</source>
        <translation>Запись не распаковывается: %1.</translation>
    </message>
    <message>
        <source>The entry is packed by a method the zip library does not know.</source>
        <translation>Запись упакована способом, неизвестным библиотеке zip.</translation>
    </message>
    <message>
        <source>The folder cannot be read.</source>
        <translation>Папку нельзя прочитать.</translation>
    </message>
    <message>
        <source>The archive holds no FB2 book.</source>
        <translation>В архиве нет книги FB2.</translation>
    </message>
    <message>
        <source>An archive two levels down is not opened.</source>
        <translation>Архив на два уровня вглубь не открывается.</translation>
    </message>
    <message>
        <source>The archive inside cannot be read; it is not a zip archive, or a damaged one.</source>
        <translation>Вложенный архив нельзя прочитать: это не zip-архив или он повреждён.</translation>
    </message>
</context>
<context>
    <name>FbLibraryResume</name>
    <message>
        <source>The report %1 cannot be read: %2.</source>
        <translation>Нельзя прочитать отчёт %1: %2.</translation>
    </message>
    <message>
        <source>The report %1 is not a report of books: line %2 is not one.</source>
        <translation>%1 — не отчёт о книгах: строка %2 не из отчёта.</translation>
    </message>
    <message>
        <source>The unfinished last line of the report %1 cannot be cut off: %2.</source>
        <translation>Нельзя отрезать недописанную последнюю строку отчёта %1: %2.</translation>
    </message>
</context>
<context>
    <name>FbResaveLibrary</name>
    <message>
        <source>%1: a book inside an archive of many is not converted by this command; it is left out.</source>
        <translation>%1: книга внутри архива многих книг этой командой не обрабатывается; она пропущена.</translation>
    </message>
    <message>
        <source>The folder %1 is inside %2, which is read; the books are written elsewhere or not at all.</source>
        <translation>Папка %1 находится внутри читаемой папки %2; книги записываются в другое место или не записываются вовсе.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>Нельзя создать папку %1.</translation>
    </message>
    <message>
        <source>%1: the archive %2 inside it cannot be written.</source>
        <translation>%1: нельзя записать вложенный архив %2.</translation>
    </message>
    <message>
        <source>The archive %1 cannot be written.</source>
        <translation>Нельзя записать архив %1.</translation>
    </message>
    <message>
        <source>%1 is written already by an earlier book; this one is left out.</source>
        <translation>%1 уже записан для более ранней книги; эта книга пропущена.</translation>
    </message>
    <message>
        <source>%1: it would be written over itself; it is left as it is.</source>
        <translation>%1: книга была бы записана поверх самой себя; она оставлена как есть.</translation>
    </message>
    <message>
        <source>%1: it cannot be added to %2.</source>
        <translation>%1: её нельзя добавить в %2.</translation>
    </message>
    <message>
        <source>%1 books written into %2, %3 failed.</source>
        <translation>Записано книг в %2: %1, не удалось: %3.</translation>
    </message>
    <message>
        <source>It would be written over itself; it is left as it is.</source>
        <translation>Она была бы записана поверх самой себя; оставлена как есть.</translation>
    </message>
    <message>
        <source>It cannot be added to %1.</source>
        <translation>Её нельзя добавить в %1.</translation>
    </message>
    <message>
        <source>The book is not written.</source>
        <translation>Книга не записана.</translation>
    </message>
</context>
<context>
    <name>FbBookBuilder</name>
    <message>
        <source>The picture %1 cannot be read and is left out.</source>
        <translation>Картинку %1 не удалось прочитать, она пропущена.</translation>
    </message>
    <message>
        <source>The picture %1 (%2) was converted to PNG.</source>
        <translation>Картинка %1 (%2) преобразована в PNG.</translation>
    </message>
    <message>
        <source>A link to %1, a place that is not in the book, is kept as text.</source>
        <translation>Ссылка на %1 — место, которого нет в книге, — сохранена как текст.</translation>
    </message>
    <message numerus="yes">
        <source>%n section(s)</source>
        <translation>
            <numerusform>%n раздел</numerusform>
            <numerusform>%n раздела</numerusform>
            <numerusform>%n разделов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n note(s)</source>
        <translation>
            <numerusform>%n сноска</numerusform>
            <numerusform>%n сноски</numerusform>
            <numerusform>%n сносок</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n picture(s)</source>
        <translation>
            <numerusform>%n картинка</numerusform>
            <numerusform>%n картинки</numerusform>
            <numerusform>%n картинок</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n table(s)</source>
        <translation>
            <numerusform>%n таблица</numerusform>
            <numerusform>%n таблицы</numerusform>
            <numerusform>%n таблиц</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FbBookInfo</name>
    <message>
        <source>No genre is known from the source; the genre is set to %1.</source>
        <translation>Жанр исходного документа неизвестен; установлен жанр %1.</translation>
    </message>
    <message>
        <source>The source names no author; the author is left empty.</source>
        <translation>В исходном документе не указан автор; автор оставлен пустым.</translation>
    </message>
    <message>
        <source>The source gives no title; the title is set to &quot;%1&quot;.</source>
        <translation>В исходном документе нет названия; установлено название «%1».</translation>
    </message>
    <message>
        <source>The source gives no annotation; the annotation is set to &quot;%1&quot;.</source>
        <translation>В исходном документе нет аннотации; установлена аннотация «%1».</translation>
    </message>
    <message>
        <source>The language &quot;%1&quot; the source names is no language code.</source>
        <translation>Язык «%1», указанный в исходном документе, не является кодом языка.</translation>
    </message>
    <message>
        <source>The source names no language; the language is set to %1 from the text.</source>
        <translation>В исходном документе не указан язык; по тексту установлен язык %1.</translation>
    </message>
</context>
<context>
    <name>FbCleanupDlg</name>
    <message>
        <source>Typography</source>
        <translation>Типографика</translation>
    </message>
    <message>
        <source>OCR repairs</source>
        <translation>Ошибки распознавания</translation>
    </message>
    <message>
        <source>Structure</source>
        <translation>Структура</translation>
    </message>
    <message>
        <source>Spaces</source>
        <translation>Пробелы</translation>
    </message>
    <message>
        <source>Clean Up</source>
        <translation>Очистка</translation>
    </message>
    <message>
        <source>None: language-neutral rules only</source>
        <translation>Нет: только правила, не зависящие от языка</translation>
    </message>
    <message>
        <source>The selection</source>
        <translation>Выделенный фрагмент</translation>
    </message>
    <message>
        <source>The current section</source>
        <translation>Текущий раздел</translation>
    </message>
    <message>
        <source>The whole book</source>
        <translation>Вся книга</translation>
    </message>
    <message>
        <source>The annotation and history too</source>
        <translation>Также аннотация и история</translation>
    </message>
    <message>
        <source>A regular expression of your own, e.g. ^§ \d+$</source>
        <translation>Своё регулярное выражение, например ^§ \d+$</translation>
    </message>
    <message>
        <source>Letter-spaced words made whole go into &amp;emphasis</source>
        <translation>Слова, набранные вразрядку, после сборки выделять &amp;курсивом</translation>
    </message>
    <message>
        <source>Rule</source>
        <translation>Правило</translation>
    </message>
    <message>
        <source>Example</source>
        <translation>Пример</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Место</translation>
    </message>
    <message>
        <source>&amp;Language:</source>
        <translation>&amp;Язык:</translation>
    </message>
    <message>
        <source>&amp;Scope:</source>
        <translation>&amp;Область:</translation>
    </message>
    <message>
        <source>&amp;Heading pattern:</source>
        <translation>&amp;Шаблон заголовков:</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Найти</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Применить</translation>
    </message>
    <message>
        <source>Not known for this language</source>
        <translation>Для этого языка правило неизвестно</translation>
    </message>
    <message>
        <source>No rule is ticked.</source>
        <translation>Не отмечено ни одного правила.</translation>
    </message>
    <message>
        <source>Finding…</source>
        <translation>Поиск…</translation>
    </message>
    <message>
        <source>The page cannot be cleaned up.</source>
        <translation>Страницу нельзя очистить.</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) found.</source>
        <translation>
            <numerusform>Найдена %n правка.</numerusform>
            <numerusform>Найдено %n правки.</numerusform>
            <numerusform>Найдено %n правок.</numerusform>
        </translation>
    </message>
    <message>
        <source>empty line removed</source>
        <translation>удалена пустая строка</translation>
    </message>
    <message>
        <source>%1 → subtitle * * *</source>
        <translation>%1 → подзаголовок * * *</translation>
    </message>
    <message numerus="yes">
        <source>…%1 ¶ %2… → joined (%n paragraphs)</source>
        <translation>
            <numerusform>…%1 ¶ %2… → объединено (%n абзац)</numerusform>
            <numerusform>…%1 ¶ %2… → объединено (%n абзаца)</numerusform>
            <numerusform>…%1 ¶ %2… → объединено (%n абзацев)</numerusform>
        </translation>
    </message>
    <message>
        <source>; hyphen kept, please check: %1</source>
        <translation>; дефис оставлен, проверьте: %1</translation>
    </message>
    <message>
        <source>section «%1»</source>
        <translation>раздел «%1»</translation>
    </message>
    <message>
        <source>left out, runs across formatting: %1</source>
        <translation>пропущено, пересекает границу оформления: %1</translation>
    </message>
    <message>
        <source>Nothing is ticked.</source>
        <translation>Ничего не отмечено.</translation>
    </message>
    <message>
        <source>The changes could not be made: the book changed since Find. Find again.</source>
        <translation>Не удалось внести правки: книга изменилась после поиска. Выполните поиск снова.</translation>
    </message>
    <message numerus="yes">
        <source>%n change(s) made as one step; Undo takes them back.</source>
        <translation>
            <numerusform>Внесена %n правка одним шагом; «Отменить» вернёт её.</numerusform>
            <numerusform>Внесено %n правки одним шагом; «Отменить» вернёт их.</numerusform>
            <numerusform>Внесено %n правок одним шагом; «Отменить» вернёт их.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FbCleanupPage</name>
    <message>
        <source>The cleaned-up text is no longer in the page.</source>
        <translation>Очищенного текста больше нет на странице.</translation>
    </message>
    <message>
        <source>The page cannot be cleaned up.</source>
        <translation>Страницу нельзя очистить.</translation>
    </message>
    <message>
        <source>The page did not take the cleaned-up text.</source>
        <translation>Страница не приняла очищенный текст.</translation>
    </message>
</context>
<context>
    <name>FbCleanupRule</name>
    <message>
        <source>%1: not known for the language &quot;%2&quot;; left out.</source>
        <translation>%1: для языка «%2» правило неизвестно; пропущено.</translation>
    </message>
    <message>
        <source>%1: no dictionary for the language &quot;%2&quot;; left out.</source>
        <translation>%1: нет словаря для языка «%2»; пропущено.</translation>
    </message>
    <message>
        <source>Unknown rule or group: %1</source>
        <translation>Неизвестное правило или группа: %1</translation>
    </message>
    <message>
        <source>Invalid heading pattern: %1</source>
        <translation>Неверный шаблон заголовков: %1</translation>
    </message>
</context>
<context>
    <name>FbCover</name>
    <message>
        <source>Set cover</source>
        <translation>Установить обложку</translation>
    </message>
    <message>
        <source>Delete picture</source>
        <translation>Удалить картинку</translation>
    </message>
    <message>
        <source>The description has no place for a cover.</source>
        <translation>В описании нет места для обложки.</translation>
    </message>
    <message>
        <source>Book Cover</source>
        <translation>Обложка книги</translation>
    </message>
    <message>
        <source>The document keeps no pictures.</source>
        <translation>Документ не хранит картинок.</translation>
    </message>
    <message>
        <source>Cannot read the picture %1: there is no such file.</source>
        <translation>Не удалось прочитать картинку %1: такого файла нет.</translation>
    </message>
    <message>
        <source>Cannot read the picture %1: %2</source>
        <translation>Не удалось прочитать картинку %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a picture; the cover stays as it was.</source>
        <translation>%1 — не картинка; обложка осталась прежней.</translation>
    </message>
</context>
<context>
    <name>FbDashesRule</name>
    <message>
        <source>Dashes</source>
        <translation>Тире</translation>
    </message>
</context>
<context>
    <name>FbDocxImport</name>
    <message>
        <source>The picture %1 is linked, not embedded, and is not fetched.</source>
        <translation>Картинка %1 подключена ссылкой, а не встроена, и не загружается.</translation>
    </message>
    <message>
        <source>The picture %1 is not in the document and is left out.</source>
        <translation>Картинки %1 нет в документе, она пропущена.</translation>
    </message>
    <message>
        <source>A part of a table row (%1) is left out.</source>
        <translation>Часть строки таблицы (%1) пропущена.</translation>
    </message>
    <message>
        <source>it holds no Word document (%1).</source>
        <translation>в нём нет документа Word (%1).</translation>
    </message>
    <message>
        <source>The document is damaged after line %1 (%2); the rest is left out.</source>
        <translation>Документ повреждён после строки %1 (%2); остаток пропущен.</translation>
    </message>
    <message numerus="yes">
        <source>%n comment(s) of the document are left out.</source>
        <translation>
            <numerusform>%n комментарий документа пропущен.</numerusform>
            <numerusform>%n комментария документа пропущены.</numerusform>
            <numerusform>%n комментариев документа пропущено.</numerusform>
        </translation>
    </message>
    <message>
        <source>The page headers and footers of the document are left out.</source>
        <translation>Колонтитулы документа пропущены.</translation>
    </message>
</context>
<context>
    <name>FbEllipsisRule</name>
    <message>
        <source>Ellipsis</source>
        <translation>Многоточие</translation>
    </message>
</context>
<context>
    <name>FbEmptyLinesRule</name>
    <message>
        <source>Empty lines</source>
        <translation>Пустые строки</translation>
    </message>
</context>
<context>
    <name>FbEpubImport</name>
    <message>
        <source>This EPUB is encrypted and cannot be imported.</source>
        <translation>Эта книга EPUB зашифрована, её нельзя импортировать.</translation>
    </message>
    <message>
        <source>the EPUB has no package document (OPF).</source>
        <translation>в EPUB нет файла пакета (OPF).</translation>
    </message>
    <message>
        <source>The spine names %1, which the manifest does not hold.</source>
        <translation>В порядке чтения (spine) указан %1, которого нет в манифесте.</translation>
    </message>
    <message>
        <source>The file %1 of the spine is not in the EPUB.</source>
        <translation>Файла %1 из порядка чтения (spine) нет в EPUB.</translation>
    </message>
    <message>
        <source>The contents name %1, which the spine leaves out; it is added at the end.</source>
        <translation>В оглавлении указан %1, которого нет в порядке чтения (spine); он добавлен в конец.</translation>
    </message>
    <message>
        <source>The file %1 is in neither the spine nor the contents and is left out.</source>
        <translation>Файла %1 нет ни в порядке чтения (spine), ни в оглавлении, он пропущен.</translation>
    </message>
    <message>
        <source>the EPUB names no content file that it holds.</source>
        <translation>в EPUB не указано ни одного имеющегося в нём файла содержимого.</translation>
    </message>
    <message>
        <source>The file cannot be read: %1.</source>
        <translation>Не удалось прочитать файл: %1.</translation>
    </message>
    <message>
        <source>The file has no heading; the title &quot;%1&quot; of the contents is given to it.</source>
        <translation>В файле нет заголовка; ему дан заголовок «%1» из оглавления.</translation>
    </message>
</context>
<context>
    <name>FbEpubPackage</name>
    <message>
        <source>Contents</source>
        <translation>Оглавление</translation>
    </message>
    <message>
        <source>Landmarks</source>
        <translation>Ориентиры</translation>
    </message>
    <message>
        <source>Cover</source>
        <translation>Обложка</translation>
    </message>
    <message>
        <source>Start of text</source>
        <translation>Начало текста</translation>
    </message>
</context>
<context>
    <name>FbEpubPlan</name>
    <message>
        <source>The binary &quot;%1&quot; is not a picture that can be read; it is left out.</source>
        <translation>Вложение «%1» не является читаемой картинкой; оно пропущено.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; (%2) is converted to PNG.</source>
        <translation>Картинка «%1» (%2) преобразуется в PNG.</translation>
    </message>
    <message>
        <source>The cover picture &quot;%1&quot; is not in the book; the EPUB has no cover.</source>
        <translation>Картинки обложки «%1» нет в книге; у EPUB не будет обложки.</translation>
    </message>
    <message>
        <source>The id &quot;%1&quot; is used more than once; a later one is renamed &quot;%2&quot;, and links lead to the first.</source>
        <translation>Идентификатор «%1» встречается несколько раз; более поздний переименован в «%2», ссылки ведут на первый.</translation>
    </message>
    <message>
        <source>The id &quot;%1&quot; is renamed &quot;%2&quot; for XHTML.</source>
        <translation>Идентификатор «%1» переименован в «%2» для XHTML.</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Примечания</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Без названия</translation>
    </message>
</context>
<context>
    <name>FbEpubTree</name>
    <message>
        <source>Elements are nested more than %1 deep.</source>
        <translation>Вложенность элементов глубже %1.</translation>
    </message>
    <message>
        <source>The document is not an FB2 book.</source>
        <translation>Документ не является книгой FB2.</translation>
    </message>
    <message>
        <source>Line %1, column %2: %3</source>
        <translation>Строка %1, столбец %2: %3</translation>
    </message>
    <message>
        <source>The document is empty.</source>
        <translation>Документ пуст.</translation>
    </message>
</context>
<context>
    <name>FbEpubWriter</name>
    <message>
        <source>The book has not been read.</source>
        <translation>Книга не прочитана.</translation>
    </message>
    <message>
        <source>The EPUB archive cannot be made (QuaZip error %1).</source>
        <translation>Не удалось создать архив EPUB (ошибка QuaZip %1).</translation>
    </message>
    <message>
        <source>The EPUB archive cannot be written (QuaZip error %1).</source>
        <translation>Не удалось записать архив EPUB (ошибка QuaZip %1).</translation>
    </message>
</context>
<context>
    <name>FbEpubXhtml</name>
    <message>
        <source>The link to &quot;%1&quot; leads nowhere in the book; its text is kept without the link.</source>
        <translation>Ссылка на «%1» никуда в книге не ведёт; её текст сохранён без ссылки.</translation>
    </message>
    <message>
        <source>The link &quot;%1&quot; cannot be followed in an EPUB; its text is kept without the link.</source>
        <translation>По ссылке «%1» нельзя перейти в EPUB; её текст сохранён без ссылки.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; is missing from the book; it is left out.</source>
        <translation>Картинки «%1» нет в книге; она пропущена.</translation>
    </message>
    <message>
        <source>The picture &quot;%1&quot; is outside the book and is not fetched; it is left out.</source>
        <translation>Картинка «%1» находится вне книги и не загружается; она пропущена.</translation>
    </message>
</context>
<context>
    <name>FbHeadingRule</name>
    <message>
        <source>Chapter headings</source>
        <translation>Заголовки глав</translation>
    </message>
</context>
<context>
    <name>FbHtmlImport</name>
    <message>
        <source>it cannot be read as HTML.</source>
        <translation>его нельзя прочитать как HTML.</translation>
    </message>
</context>
<context>
    <name>FbHtmlMapper</name>
    <message>
        <source>line %1</source>
        <translation>строка %1</translation>
    </message>
    <message>
        <source>The page cannot be read past line %1 (%2); the rest of it is left out.</source>
        <translation>Страницу нельзя прочитать дальше строки %1 (%2); остаток пропущен.</translation>
    </message>
    <message>
        <source>The note %1 that the text refers to is not in the source.</source>
        <translation>Сноски %1, на которую ссылается текст, нет в исходном документе.</translation>
    </message>
    <message>
        <source>The %1 elements are left out (not run, not fetched).</source>
        <translation>Элементы %1 пропущены (не выполняются и не загружаются).</translation>
    </message>
    <message>
        <source>The picture %1 is not in the source and is left out.</source>
        <translation>Картинки %1 нет в исходном документе, она пропущена.</translation>
    </message>
    <message>
        <source>The picture %1 is on the network and is not fetched.</source>
        <translation>Картинка %1 находится в сети и не загружается.</translation>
    </message>
</context>
<context>
    <name>FbImgScaleDlg</name>
    <message>
        <source>Scale Picture</source>
        <translation>Масштабирование картинки</translation>
    </message>
    <message>
        <source> px</source>
        <translation> пикс.</translation>
    </message>
    <message>
        <source>&amp;Longest side:</source>
        <translation>&amp;Длинная сторона:</translation>
    </message>
    <message>
        <source>&amp;Format:</source>
        <translation>&amp;Формат:</translation>
    </message>
    <message>
        <source>JPEG &amp;quality:</source>
        <translation>&amp;Качество JPEG:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Размер:</translation>
    </message>
    <message>
        <source>%1 (now %2)</source>
        <translation>%1 (сейчас %2)</translation>
    </message>
</context>
<context>
    <name>FbImportDialog</name>
    <message>
        <source>Import %1</source>
        <translation>Импорт %1</translation>
    </message>
    <message>
        <source>Cannot read file %1: %2.</source>
        <translation>Не удалось прочитать файл %1: %2.</translation>
    </message>
    <message>
        <source>The file %1 is too large to import.</source>
        <translation>Файл %1 слишком велик для импорта.</translation>
    </message>
    <message>
        <source>Every kind of chapter heading</source>
        <translation>Заголовки глав всех видов</translation>
    </message>
    <message>
        <source>A heading word with a number (Chapter 5)</source>
        <translation>Слово заголовка с номером (Глава 5)</translation>
    </message>
    <message>
        <source>Roman numerals alone on a line</source>
        <translation>Римские цифры в отдельной строке</translation>
    </message>
    <message>
        <source>Numbers alone on a line</source>
        <translation>Числа в отдельной строке</translation>
    </message>
    <message>
        <source>Prologue, epilogue and the like</source>
        <translation>Пролог, эпилог и подобные</translation>
    </message>
    <message>
        <source>No headings</source>
        <translation>Без заголовков</translation>
    </message>
    <message>
        <source>A regular expression</source>
        <translation>Регулярное выражение</translation>
    </message>
    <message>
        <source>The pattern a whole heading line matches</source>
        <translation>Шаблон, которому соответствует вся строка заголовка</translation>
    </message>
    <message>
        <source>&amp;Headings:</source>
        <translation>&amp;Заголовки:</translation>
    </message>
    <message>
        <source>&amp;Pattern:</source>
        <translation>&amp;Шаблон:</translation>
    </message>
    <message>
        <source>&amp;Encoding:</source>
        <translation>&amp;Кодировка:</translation>
    </message>
    <message>
        <source>Headings of every level</source>
        <translation>Заголовки всех уровней</translation>
    </message>
    <message>
        <source>Headings of levels 1 to %1</source>
        <translation>Заголовки уровней с 1 по %1</translation>
    </message>
    <message>
        <source>No sections</source>
        <translation>Без разделов</translation>
    </message>
    <message>
        <source>&amp;Sections from:</source>
        <translation>&amp;Разделы из:</translation>
    </message>
    <message>
        <source>Section</source>
        <translation>Раздел</translation>
    </message>
    <message>
        <source>Paragraphs</source>
        <translation>Абзацев</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Импортировать</translation>
    </message>
    <message>
        <source>(untitled)</source>
        <translation>(без заголовка)</translation>
    </message>
    <message>
        <source>Heading rule: %1.</source>
        <translation>Правило заголовков: %1.</translation>
    </message>
    <message>
        <source>Encoding: %1.</source>
        <translation>Кодировка: %1.</translation>
    </message>
    <message numerus="yes">
        <source>%n section(s).</source>
        <translation>
            <numerusform>%n раздел.</numerusform>
            <numerusform>%n раздела.</numerusform>
            <numerusform>%n разделов.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FbImportZip</name>
    <message>
        <source>it is not a zip archive</source>
        <translation>это не zip-архив</translation>
    </message>
    <message>
        <source>the zip archive is damaged (QuaZip error %1)</source>
        <translation>zip-архив повреждён (ошибка QuaZip %1)</translation>
    </message>
    <message>
        <source>the archive has no entry %1</source>
        <translation>в архиве нет записи %1</translation>
    </message>
    <message>
        <source>the entry %1 cannot be found</source>
        <translation>запись %1 не найдена</translation>
    </message>
    <message>
        <source>the entry %1 is encrypted</source>
        <translation>запись %1 зашифрована</translation>
    </message>
    <message>
        <source>the archive unpacks to more than %1 MB</source>
        <translation>архив распаковывается больше чем в %1 МБ</translation>
    </message>
    <message>
        <source>the entry %1 cannot be unpacked (QuaZip error %2)</source>
        <translation>запись %1 не удаётся распаковать (ошибка QuaZip %2)</translation>
    </message>
    <message>
        <source>the entry %1 is damaged</source>
        <translation>запись %1 повреждена</translation>
    </message>
    <message>
        <source>the entry %1 is damaged (QuaZip error %2)</source>
        <translation>запись %1 повреждена (ошибка QuaZip %2)</translation>
    </message>
</context>
<context>
    <name>FbImporter</name>
    <message>
        <source>Word documents</source>
        <translation>Документы Word</translation>
    </message>
    <message>
        <source>OpenDocument texts</source>
        <translation>Тексты OpenDocument</translation>
    </message>
    <message>
        <source>EPUB books</source>
        <translation>Книги EPUB</translation>
    </message>
    <message>
        <source>Web pages</source>
        <translation>Веб-страницы</translation>
    </message>
    <message>
        <source>Plain texts</source>
        <translation>Простые тексты</translation>
    </message>
    <message>
        <source>Documents to import (%1)</source>
        <translation>Документы для импорта (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Cannot read file %1: %2.</source>
        <translation>Не удалось прочитать файл %1: %2.</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>это не файл</translation>
    </message>
    <message>
        <source>The file %1 is too large to import (%2 MB; the limit is %3 MB).</source>
        <translation>Файл %1 слишком велик для импорта (%2 МБ; предел — %3 МБ).</translation>
    </message>
    <message>
        <source>The file %1 is too large to import.</source>
        <translation>Файл %1 слишком велик для импорта.</translation>
    </message>
    <message>
        <source>The file %1 is password-protected (encrypted) or in an old Office format, and cannot be imported.</source>
        <translation>Файл %1 защищён паролем (зашифрован) или записан в старом формате Office; его нельзя импортировать.</translation>
    </message>
    <message>
        <source>The file %1 is in no format that can be imported.</source>
        <translation>Файл %1 не в том формате, который можно импортировать.</translation>
    </message>
    <message>
        <source>The file %1 cannot be imported: %2</source>
        <translation>Файл %1 нельзя импортировать: %2</translation>
    </message>
    <message>
        <source>The heading rule &quot;%1&quot; is not a heading level; every heading level makes sections.</source>
        <translation>Правило заголовков «%1» — не уровень заголовков; разделы делаются из заголовков всех уровней.</translation>
    </message>
    <message>
        <source>headings of every level make sections</source>
        <translation>разделы из заголовков всех уровней</translation>
    </message>
    <message>
        <source>headings of levels 1 to %1 make sections</source>
        <translation>разделы из заголовков уровней с 1 по %1</translation>
    </message>
    <message>
        <source>Heading rule: %1.</source>
        <translation>Правило заголовков: %1.</translation>
    </message>
    <message>
        <source>Encoding: %1.</source>
        <translation>Кодировка: %1.</translation>
    </message>
</context>
<context>
    <name>FbJoinRule</name>
    <message>
        <source>Paragraphs broken at line ends</source>
        <translation>Абзацы, разорванные по концам строк</translation>
    </message>
</context>
<context>
    <name>FbLetterSpacingRule</name>
    <message>
        <source>Letter-spaced words</source>
        <translation>Слова вразрядку</translation>
    </message>
</context>
<context>
    <name>FbLookAlikeRule</name>
    <message>
        <source>Latin look-alikes in Cyrillic words</source>
        <translation>Похожие латинские буквы в кириллических словах</translation>
    </message>
</context>
<context>
    <name>FbNbspRule</name>
    <message>
        <source>No-break spaces</source>
        <translation>Неразрывные пробелы</translation>
    </message>
</context>
<context>
    <name>FbNoteMarkersDlg</name>
    <message>
        <source>Make Notes from Markers</source>
        <translation>Сноски из маркеров</translation>
    </message>
    <message>
        <source>Marker</source>
        <translation>Маркер</translation>
    </message>
    <message>
        <source>In the text</source>
        <translation>В тексте</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Сноска</translation>
    </message>
    <message numerus="yes">
        <source>%n pairs of a marker and its note found:</source>
        <translation>
            <numerusform>Найдена %n пара «маркер — сноска»:</numerusform>
            <numerusform>Найдено %n пары «маркер — сноска»:</numerusform>
            <numerusform>Найдено %n пар «маркер — сноска»:</numerusform>
        </translation>
    </message>
    <message>
        <source>marker %1: %2</source>
        <translation>маркер %1: %2</translation>
    </message>
    <message>
        <source>note %1 without a marker: %2</source>
        <translation>сноска %1 без маркера: %2</translation>
    </message>
    <message>
        <source>Every marker has its note.</source>
        <translation>У каждого маркера есть сноска.</translation>
    </message>
    <message>
        <source>Left as they are:</source>
        <translation>Оставлены как есть:</translation>
    </message>
    <message>
        <source>Make Notes</source>
        <translation>Сделать сноски</translation>
    </message>
</context>
<context>
    <name>FbNotesWidget</name>
    <message>
        <source>Renumber Notes</source>
        <translation>Перенумеровать сноски</translation>
    </message>
    <message>
        <source>Renumber Notes and Their Ids</source>
        <translation>Перенумеровать сноски и их идентификаторы</translation>
    </message>
    <message>
        <source>Remove Unused Notes</source>
        <translation>Удалить неиспользуемые сноски</translation>
    </message>
</context>
<context>
    <name>FbOdtImport</name>
    <message>
        <source>The picture %1 is not in the document and is left out.</source>
        <translation>Картинки %1 нет в документе, она пропущена.</translation>
    </message>
    <message>
        <source>A comment of the document is left out.</source>
        <translation>Комментарий документа пропущен.</translation>
    </message>
    <message>
        <source>it holds no text (%1).</source>
        <translation>в нём нет текста (%1).</translation>
    </message>
    <message>
        <source>the document is password-protected (encrypted).</source>
        <translation>документ защищён паролем (зашифрован).</translation>
    </message>
    <message>
        <source>The text is damaged after line %1 (%2); the rest is left out.</source>
        <translation>Текст повреждён после строки %1 (%2); остаток пропущен.</translation>
    </message>
</context>
<context>
    <name>FbPictureDownload</name>
    <message>
        <source>no answer within %1 s</source>
        <translation>нет ответа в течение %1 с</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>отменено</translation>
    </message>
    <message>
        <source>only http and https addresses are fetched</source>
        <translation>загружаются только адреса http и https</translation>
    </message>
    <message>
        <source>%1 is an address of this computer or of a private network; it is not contacted</source>
        <translation>%1 — адрес этого компьютера или частной сети; к нему нет обращений</translation>
    </message>
    <message>
        <source>the answer is larger than %1 MB</source>
        <translation>ответ больше %1 МБ</translation>
    </message>
    <message>
        <source>it leads on to %1, another kind of address</source>
        <translation>перенаправляет на %1 — адрес другого вида</translation>
    </message>
    <message>
        <source>it leads on more than %1 times</source>
        <translation>перенаправляет больше %1 раз</translation>
    </message>
    <message>
        <source>the server answered %1</source>
        <translation>сервер ответил %1</translation>
    </message>
    <message>
        <source>the answer is no PNG, JPEG, GIF, WebP or BMP picture</source>
        <translation>ответ — не картинка PNG, JPEG, GIF, WebP или BMP</translation>
    </message>
</context>
<context>
    <name>FbProblemsModel</name>
    <message>
        <source>error</source>
        <translation>ошибка</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>предупреждение</translation>
    </message>
    <message>
        <source>hint</source>
        <translation>подсказка</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>строка %1</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1, строка %2</translation>
    </message>
    <message>
        <source>Problem</source>
        <translation>Проблема</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Место</translation>
    </message>
</context>
<context>
    <name>FbProblemsSession</name>
    <message numerus="yes">
        <source>%n words selected</source>
        <translation>
            <numerusform>Выделено %n слово</numerusform>
            <numerusform>Выделено %n слова</numerusform>
            <numerusform>Выделено %n слов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>about %n words</source>
        <translation>
            <numerusform>около %n слова</numerusform>
            <numerusform>около %n слов</numerusform>
            <numerusform>около %n слов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n words</source>
        <translation>
            <numerusform>%n слово</numerusform>
            <numerusform>%n слова</numerusform>
            <numerusform>%n слов</numerusform>
        </translation>
    </message>
    <message>
        <source>Generate an id</source>
        <translation>Создать идентификатор</translation>
    </message>
    <message>
        <source>Mark link as note</source>
        <translation>Пометить ссылку как сноску</translation>
    </message>
    <message>
        <source>Remove note</source>
        <translation>Удалить сноску</translation>
    </message>
    <message>
        <source>%1: to %2×%3 px</source>
        <translation>%1: до %2×%3 пикс.</translation>
    </message>
</context>
<context>
    <name>FbProblemsWidget</name>
    <message>
        <source>Problems</source>
        <translation>Проблемы</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>Слов</translation>
    </message>
    <message>
        <source>Characters with spaces</source>
        <translation>Знаков с пробелами</translation>
    </message>
    <message>
        <source>Characters without spaces</source>
        <translation>Знаков без пробелов</translation>
    </message>
    <message>
        <source>Author's sheets</source>
        <translation>Авторских листов</translation>
    </message>
    <message>
        <source>Paragraphs</source>
        <translation>Абзацев</translation>
    </message>
    <message>
        <source>Sections</source>
        <translation>Разделов</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Картинок</translation>
    </message>
    <message>
        <source>Picture bytes</source>
        <translation>Байт в картинках</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Сносок</translation>
    </message>
    <message>
        <source>Book</source>
        <translation>Книга</translation>
    </message>
    <message>
        <source>Section</source>
        <translation>Раздел</translation>
    </message>
    <message>
        <source>Selection</source>
        <translation>Выделение</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Статистика</translation>
    </message>
    <message>
        <source>The book is being looked at…</source>
        <translation>Книга проверяется…</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>Перейти</translation>
    </message>
    <message>
        <source>Fix</source>
        <translation>Исправить</translation>
    </message>
    <message>
        <source>Fix all of this kind</source>
        <translation>Исправить все подобные</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>и ещё %1</translation>
    </message>
    <message>
        <source>Remove notes</source>
        <translation>Удаление сносок</translation>
    </message>
    <message>
        <source>These notes, which no link leads to, will be removed (Undo brings them back):

%1</source>
        <translation>Эти сноски, на которые не ведёт ни одна ссылка, будут удалены (их вернёт «Отменить»):

%1</translation>
    </message>
    <message>
        <source>No problems found.</source>
        <translation>Проблем не найдено.</translation>
    </message>
    <message>
        <source>%1 errors, %2 warnings, %3 hints</source>
        <translation>Ошибок: %1, предупреждений: %2, подсказок: %3</translation>
    </message>
</context>
<context>
    <name>FbQuotesRule</name>
    <message>
        <source>The quotation marks do not balance: left as they are.</source>
        <translation>Кавычки не уравновешены: оставлены как есть.</translation>
    </message>
    <message>
        <source>Quotation marks and apostrophes</source>
        <translation>Кавычки и апострофы</translation>
    </message>
</context>
<context>
    <name>FbReportRules</name>
    <message>
        <source>Fix</source>
        <translation>Исправить</translation>
    </message>
    <message>
        <source>Schema errors</source>
        <translation>Ошибки схемы</translation>
    </message>
    <message>
        <source>The book breaks the FB2 schema here. Readers may refuse it or show it wrongly.</source>
        <translation>Здесь книга нарушает схему FB2. Читалки могут не открыть её или показать неправильно.</translation>
    </message>
    <message>
        <source>Duplicate ids</source>
        <translation>Повторяющиеся идентификаторы</translation>
    </message>
    <message>
        <source>The id '%1' is already used by an earlier element.</source>
        <translation>Идентификатор «%1» уже занят одним из предыдущих элементов.</translation>
    </message>
    <message>
        <source>Every id must be unique; links to it lead to the first element only.</source>
        <translation>Идентификаторы должны быть уникальны; ссылки ведут только на первый элемент с этим идентификатором.</translation>
    </message>
    <message>
        <source>Links that lead nowhere</source>
        <translation>Ссылки в никуда</translation>
    </message>
    <message>
        <source>The link '%1' leads to no element of the book.</source>
        <translation>Ссылка «%1» не ведёт ни на один элемент книги.</translation>
    </message>
    <message>
        <source>The book has no element with this id. Correct the link or give the target its id.</source>
        <translation>В книге нет элемента с таким идентификатором. Исправьте ссылку или дайте этот идентификатор нужному элементу.</translation>
    </message>
    <message>
        <source>Notes nobody references</source>
        <translation>Сноски без ссылок</translation>
    </message>
    <message>
        <source>No link leads to the note '%1'.</source>
        <translation>На сноску «%1» не ведёт ни одна ссылка.</translation>
    </message>
    <message>
        <source>A note no link leads to cannot be read in a reader. Remove it, or link to it.</source>
        <translation>Сноску, на которую не ведёт ни одна ссылка, в читалке не прочитать. Удалите её или поставьте на неё ссылку.</translation>
    </message>
    <message>
        <source>Note links to the wrong body</source>
        <translation>Ссылки на сноски вне тела сносок</translation>
    </message>
    <message>
        <source>The note link '%1' leads outside the notes.</source>
        <translation>Ссылка на сноску «%1» ведёт не в сноски.</translation>
    </message>
    <message>
        <source>A link marked as a note leads to text of the main body; readers show it as a pop-up.</source>
        <translation>Ссылка, помеченная как сноска, ведёт в текст основного тела книги; читалки покажут его во всплывающем окне.</translation>
    </message>
    <message>
        <source>Note links without type=&quot;note&quot;</source>
        <translation>Ссылки на сноски без type=&quot;note&quot;</translation>
    </message>
    <message>
        <source>The link '%1' leads to a note but is not marked as one.</source>
        <translation>Ссылка «%1» ведёт на сноску, но не помечена как ссылка на сноску.</translation>
    </message>
    <message>
        <source>Readers show a note as a pop-up only when its link has type=&quot;note&quot;.</source>
        <translation>Читалки показывают сноску во всплывающем окне, только если у ссылки на неё есть type=&quot;note&quot;.</translation>
    </message>
    <message>
        <source>Pictures referenced but missing</source>
        <translation>Отсутствующие картинки</translation>
    </message>
    <message>
        <source>The picture '%1' is not in the book.</source>
        <translation>Картинки «%1» нет в книге.</translation>
    </message>
    <message>
        <source>An image refers to a binary the book does not hold.</source>
        <translation>Элемент image ссылается на вложение, которого нет в книге.</translation>
    </message>
    <message>
        <source>Pictures on the web</source>
        <translation>Картинки из сети</translation>
    </message>
    <message>
        <source>The picture '%1' is on the web.</source>
        <translation>Картинка «%1» находится в сети.</translation>
    </message>
    <message>
        <source>Readers show no picture from the web, and the editor never fetches one. Put the picture into the book.</source>
        <translation>Читалки не показывают картинки из сети, а редактор никогда их не загружает. Вставьте картинку в книгу.</translation>
    </message>
    <message>
        <source>Pictures nobody shows</source>
        <translation>Неиспользуемые картинки</translation>
    </message>
    <message>
        <source>No image shows the picture '%1'.</source>
        <translation>Картинка «%1» нигде не показывается.</translation>
    </message>
    <message>
        <source>The picture only makes the book larger. Saving the book from the editor leaves it out.</source>
        <translation>Картинка лишь увеличивает книгу. При сохранении из редактора она не записывается.</translation>
    </message>
    <message>
        <source>Pictures that cannot be decoded</source>
        <translation>Нечитаемые картинки</translation>
    </message>
    <message>
        <source>The picture '%1' (%2) cannot be decoded.</source>
        <translation>Картинку «%1» (%2) не удаётся декодировать.</translation>
    </message>
    <message>
        <source>Its bytes are not a picture any decoder reads. No fix touches it.</source>
        <translation>Её байты — не картинка, которую может прочитать какой-либо декодер. Исправления её не касаются.</translation>
    </message>
    <message>
        <source>Pictures in an uncommon format</source>
        <translation>Картинки в редком формате</translation>
    </message>
    <message>
        <source>The picture '%1' is in %2 format; common readers show only JPEG and PNG.</source>
        <translation>Картинка «%1» в формате %2; обычные читалки показывают только JPEG и PNG.</translation>
    </message>
    <message>
        <source>Convert the picture to PNG.</source>
        <translation>Преобразуйте картинку в PNG.</translation>
    </message>
    <message>
        <source>Pictures of the wrong content type</source>
        <translation>Картинки с неверным типом содержимого</translation>
    </message>
    <message>
        <source>The picture '%1' is said to be %2 but is %3.</source>
        <translation>Картинка «%1» объявлена как %2, но на деле это %3.</translation>
    </message>
    <message>
        <source>The content type of the binary does not match its bytes; readers go by the type.</source>
        <translation>Тип содержимого вложения не соответствует его байтам, а читалки ориентируются на тип.</translation>
    </message>
    <message>
        <source>Large pictures</source>
        <translation>Большие картинки</translation>
    </message>
    <message>
        <source>The picture '%1' has %2 and %3 px; the limits are %4 and %5 px.</source>
        <translation>Картинка «%1»: %2 и %3 пикс.; пределы — %4 и %5 пикс.</translation>
    </message>
    <message>
        <source>Large pictures make the book slow to open on readers. Scale and recompress them.</source>
        <translation>Из-за больших картинок книга медленно открывается в читалках. Уменьшите и пережмите их.</translation>
    </message>
    <message>
        <source>No cover</source>
        <translation>Нет обложки</translation>
    </message>
    <message>
        <source>The book has no cover.</source>
        <translation>У книги нет обложки.</translation>
    </message>
    <message>
        <source>Libraries and readers show the cover in their lists.</source>
        <translation>Библиотеки и читалки показывают обложку в своих списках.</translation>
    </message>
    <message>
        <source>No annotation</source>
        <translation>Нет аннотации</translation>
    </message>
    <message>
        <source>The book has no annotation.</source>
        <translation>У книги нет аннотации.</translation>
    </message>
    <message>
        <source>Libraries show the annotation beside the title.</source>
        <translation>Библиотеки показывают аннотацию рядом с названием.</translation>
    </message>
    <message>
        <source>No genre</source>
        <translation>Нет жанра</translation>
    </message>
    <message>
        <source>The book has no genre.</source>
        <translation>У книги не указан жанр.</translation>
    </message>
    <message>
        <source>Libraries sort books by genre.</source>
        <translation>Библиотеки распределяют книги по жанрам.</translation>
    </message>
    <message>
        <source>No language</source>
        <translation>Нет языка</translation>
    </message>
    <message>
        <source>The book does not say its language.</source>
        <translation>В книге не указан её язык.</translation>
    </message>
    <message>
        <source>Readers choose hyphenation and voices by the language.</source>
        <translation>По языку читалки выбирают переносы и голос для чтения вслух.</translation>
    </message>
    <message>
        <source>No document id</source>
        <translation>Нет идентификатора документа</translation>
    </message>
    <message>
        <source>The document has no id.</source>
        <translation>У документа нет идентификатора.</translation>
    </message>
    <message>
        <source>Libraries tell versions of a book apart by the id. Generate one.</source>
        <translation>По идентификатору библиотеки различают версии книги. Создайте его.</translation>
    </message>
    <message>
        <source>No document version</source>
        <translation>Нет версии документа</translation>
    </message>
    <message>
        <source>The document has no version.</source>
        <translation>У документа не указана версия.</translation>
    </message>
    <message>
        <source>Libraries replace a book by a newer version of it.</source>
        <translation>Библиотеки заменяют книгу её более новой версией.</translation>
    </message>
    <message>
        <source>Authors without a name</source>
        <translation>Авторы без имени</translation>
    </message>
    <message>
        <source>An author in %1 has no first name, last name or nickname.</source>
        <translation>У автора в %1 нет ни имени, ни фамилии, ни псевдонима.</translation>
    </message>
    <message>
        <source>Give the author a name or a nickname.</source>
        <translation>Укажите имя или псевдоним автора.</translation>
    </message>
    <message>
        <source>Empty sections</source>
        <translation>Пустые разделы</translation>
    </message>
    <message>
        <source>The section holds nothing but its title.</source>
        <translation>В разделе нет ничего, кроме заголовка.</translation>
    </message>
    <message>
        <source>Readers show an empty page for it.</source>
        <translation>Читалки покажут на его месте пустую страницу.</translation>
    </message>
    <message>
        <source>Empty titles</source>
        <translation>Пустые заголовки</translation>
    </message>
    <message>
        <source>The title has no text.</source>
        <translation>В заголовке нет текста.</translation>
    </message>
    <message>
        <source>Readers show an empty line in the contents for it.</source>
        <translation>Читалки покажут на его месте пустую строку в оглавлении.</translation>
    </message>
    <message>
        <source>Runs of empty lines</source>
        <translation>Несколько пустых строк подряд</translation>
    </message>
    <message>
        <source>%1 empty lines in a row.</source>
        <translation>Пустых строк подряд: %1.</translation>
    </message>
    <message>
        <source>Readers lay out the space themselves; one empty line is enough.</source>
        <translation>Читалки сами расставляют отступы; достаточно одной пустой строки.</translation>
    </message>
    <message>
        <source>Words mixing Cyrillic and Latin letters</source>
        <translation>Слова со смесью кириллицы и латиницы</translation>
    </message>
    <message>
        <source>Cyrillic and Latin letters in one word: %1</source>
        <translation>Кириллица и латиница в одном слове: %1</translation>
    </message>
    <message>
        <source>Letters that look alike in both alphabets, a typical fault of recognised text. Search and hyphenation fail on such words.</source>
        <translation>Буквы, одинаковые на вид в обоих алфавитах, — типичная ошибка распознанного текста. На таких словах не работают поиск и переносы.</translation>
    </message>
    <message>
        <source>Unbalanced quotes or brackets</source>
        <translation>Незакрытые кавычки или скобки</translation>
    </message>
    <message>
        <source>Quotes or brackets not closed: “%1…”</source>
        <translation>Кавычки или скобки не закрыты: «%1…»</translation>
    </message>
    <message>
        <source>A quote or bracket is opened and not closed in the paragraph, or closed without being opened.</source>
        <translation>Кавычка или скобка в абзаце открыта и не закрыта или закрыта, не будучи открытой.</translation>
    </message>
    <message>
        <source>Broken lines</source>
        <translation>Разорванные строки</translation>
    </message>
    <message>
        <source>The paragraph starts in lower case after one without punctuation: “%1…”</source>
        <translation>Абзац начинается со строчной буквы после абзаца без знака препинания в конце: «%1…»</translation>
    </message>
    <message>
        <source>A line of the source may have become two paragraphs.</source>
        <translation>Возможно, одна строка исходного текста превратилась в два абзаца.</translation>
    </message>
    <message>
        <source>Double spaces</source>
        <translation>Двойные пробелы</translation>
    </message>
    <message>
        <source>Two or more spaces in a row: “%1…”</source>
        <translation>Два пробела или больше подряд: «%1…»</translation>
    </message>
    <message>
        <source>Readers show the spaces as they are.</source>
        <translation>Читалки показывают пробелы как есть.</translation>
    </message>
    <message>
        <source>Text in another script</source>
        <translation>Текст в другой письменности</translation>
    </message>
    <message>
        <source>The paragraph is not in the script of the book's language: “%1…”</source>
        <translation>Абзац написан не той письменностью, что у языка книги: «%1…»</translation>
    </message>
    <message>
        <source>Mark the paragraph with its own language, or check the book's language.</source>
        <translation>Пометьте абзац его собственным языком или проверьте язык книги.</translation>
    </message>
    <message>
        <source>Remove the note</source>
        <translation>Удалить сноску</translation>
    </message>
    <message>
        <source>Mark the link as a note</source>
        <translation>Пометить ссылку как сноску</translation>
    </message>
    <message>
        <source>Convert to PNG</source>
        <translation>Преобразовать в PNG</translation>
    </message>
    <message>
        <source>Scale and recompress</source>
        <translation>Уменьшить и пережать</translation>
    </message>
    <message>
        <source>Set the content type of the bytes</source>
        <translation>Указать тип содержимого по байтам</translation>
    </message>
    <message>
        <source>Generate an id</source>
        <translation>Создать идентификатор</translation>
    </message>
</context>
<context>
    <name>FbSaxReader</name>
    <message>
        <source>The entities of the document expand to a text too large to read.</source>
        <translation>Сущности документа разворачиваются в слишком большой для чтения текст.</translation>
    </message>
    <message>
        <source>The entity &quot;%1&quot; is not declared or is external; it is not read.</source>
        <translation>Сущность «%1» не объявлена или внешняя; она не читается.</translation>
    </message>
    <message>
        <source>The FB2 elements of the book carry the prefix &quot;%1&quot;; the book is saved with FB2 as its default namespace, without it.</source>
        <translation>Элементы FB2 в книге записаны с префиксом «%1»; книга сохраняется с FB2 как пространством имён по умолчанию, без префикса.</translation>
    </message>
    <message>
        <source>The parser could not be started.</source>
        <translation>Не удалось запустить разбор.</translation>
    </message>
</context>
<context>
    <name>FbSceneBreakRule</name>
    <message>
        <source>Scene breaks</source>
        <translation>Разделители сцен</translation>
    </message>
</context>
<context>
    <name>FbSectionEdit</name>
    <message>
        <source>Put the caret into the text of a section to split it.</source>
        <translation>Чтобы разделить раздел, поставьте курсор в его текст.</translation>
    </message>
    <message>
        <source>A section is split in its text, after its title and epigraphs.</source>
        <translation>Раздел делится внутри текста, после заголовка и эпиграфов.</translation>
    </message>
    <message>
        <source>Nothing follows the caret's paragraph in this section.</source>
        <translation>В этом разделе после абзаца с курсором ничего нет.</translation>
    </message>
    <message>
        <source>Split section</source>
        <translation>Разделить раздел</translation>
    </message>
    <message>
        <source>Put the caret into a section to merge it with the next one.</source>
        <translation>Чтобы объединить раздел со следующим, поставьте курсор в раздел.</translation>
    </message>
    <message>
        <source>No section follows this one at its level.</source>
        <translation>На этом уровне за разделом нет следующего.</translation>
    </message>
    <message>
        <source>A section of text and a section of sections cannot be merged.</source>
        <translation>Раздел с текстом и раздел с подразделами объединить нельзя.</translation>
    </message>
    <message>
        <source>The next section's title would have no place among the sections.</source>
        <translation>Заголовку следующего раздела не нашлось бы места среди подразделов.</translation>
    </message>
    <message>
        <source>Merge sections</source>
        <translation>Объединить разделы</translation>
    </message>
</context>
<context>
    <name>FbSoftHyphenRule</name>
    <message>
        <source>Soft hyphens</source>
        <translation>Мягкие переносы</translation>
    </message>
</context>
<context>
    <name>FbSpacesRule</name>
    <message>
        <source>Spaces</source>
        <translation>Пробелы</translation>
    </message>
</context>
<context>
    <name>FbTextImport</name>
    <message>
        <source>the encoding %1 is not known.</source>
        <translation>кодировка %1 неизвестна.</translation>
    </message>
    <message>
        <source>chapter headings of every kind</source>
        <translation>заголовки глав всех видов</translation>
    </message>
    <message>
        <source>no headings</source>
        <translation>без заголовков</translation>
    </message>
    <message>
        <source>the heading pattern is not a valid regular expression: %1.</source>
        <translation>шаблон заголовков — неправильное регулярное выражение: %1.</translation>
    </message>
    <message>
        <source>headings matching %1</source>
        <translation>заголовки по шаблону %1</translation>
    </message>
    <message>
        <source>a heading word with a number</source>
        <translation>слово заголовка с номером</translation>
    </message>
    <message>
        <source>roman numerals alone on a line</source>
        <translation>римские цифры в отдельной строке</translation>
    </message>
    <message>
        <source>numbers alone on a line</source>
        <translation>числа в отдельной строке</translation>
    </message>
    <message>
        <source>prologue, epilogue and the like</source>
        <translation>пролог, эпилог и подобные</translation>
    </message>
    <message>
        <source>The heading rule &quot;%1&quot; is not known; every kind of chapter heading is looked for.</source>
        <translation>Правило заголовков «%1» неизвестно; ищутся заголовки глав всех видов.</translation>
    </message>
</context>
<context>
    <name>FbXmlWriter</name>
    <message>
        <source>Unknown encoding: %1</source>
        <translation>Неизвестная кодировка: %1</translation>
    </message>
    <message>
        <source>A book written in %1 could not be read again; choose another encoding.</source>
        <translation>Книгу, записанную в %1, не удалось прочитать снова; выберите другую кодировку.</translation>
    </message>
    <message>
        <source>The book holds control characters that XML cannot carry; they are left out.</source>
        <translation>В книге есть управляющие символы, недопустимые в XML; они пропущены.</translation>
    </message>
    <message>
        <source>The picture %1 is a local file; it is not put into the book.</source>
        <translation>Картинка %1 — локальный файл; в книгу она не помещается.</translation>
    </message>
    <message>
        <source>Cannot fetch the picture %1: %2</source>
        <translation>Не удалось получить картинку %1: %2</translation>
    </message>
</context>
<context>
    <name>FbNoteWatch</name>
    <message>
        <source>“%1”</source>
        <translation>«%1»</translation>
    </message>
    <message>
        <source>The deleted text held the last reference to the note %1. Delete the note too?</source>
        <translation>В удалённом тексте была последняя ссылка на сноску %1. Удалить и сноску?</translation>
    </message>
    <message>
        <source>The deleted text held the last references to the notes %1. Delete these notes too?</source>
        <translation>В удалённом тексте были последние ссылки на сноски %1. Удалить и эти сноски?</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n note(s)</source>
        <translation>
            <numerusform>Удалить %n сноску</numerusform>
            <numerusform>Удалить %n сноски</numerusform>
            <numerusform>Удалить %n сносок</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FbRenumberDlg</name>
    <message>
        <source>Renumber Titles</source>
        <translation>Нумерация заголовков</translation>
    </message>
    <message>
        <source>{n} stands for the number, {roman} and {ROMAN} for it in Roman numerals</source>
        <translation>{n} — номер, {roman} и {ROMAN} — он же римскими цифрами</translation>
    </message>
    <message numerus="yes">
        <source>%n section(s) get numbered titles.</source>
        <translation>
            <numerusform>Нумерованный заголовок получит %n раздел.</numerusform>
            <numerusform>Нумерованные заголовки получат %n раздела.</numerusform>
            <numerusform>Нумерованные заголовки получат %n разделов.</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Pattern:</source>
        <translation>&amp;Шаблон:</translation>
    </message>
    <message>
        <source>{n}: number; {roman}, {ROMAN}: Roman numerals</source>
        <translation>{n}: номер; {roman}, {ROMAN}: римские цифры</translation>
    </message>
    <message>
        <source>&amp;Start at:</source>
        <translation>&amp;Начать с:</translation>
    </message>
    <message>
        <source>Preview:</source>
        <translation>Предварительный просмотр:</translation>
    </message>
    <message>
        <source>(empty section: no title)</source>
        <translation>(пустой раздел: без заголовка)</translation>
    </message>
    <message>
        <source>(no title)</source>
        <translation>(без заголовка)</translation>
    </message>
</context>
<context>
    <name>FbTitleNumbers</name>
    <message>
        <source>Select the sections to number in the Contents panel, or put the caret into one of them.</source>
        <translation>Выделите нумеруемые разделы на панели «Оглавление» или поставьте курсор в один из них.</translation>
    </message>
    <message>
        <source>The pattern of the titles is empty.</source>
        <translation>Шаблон заголовков пуст.</translation>
    </message>
    <message>
        <source>The titles already read so.</source>
        <translation>Заголовки уже такие.</translation>
    </message>
    <message>
        <source>Renumber titles</source>
        <translation>Перенумеровать заголовки</translation>
    </message>
</context>
<context>
    <name>FbImportLibrary</name>
    <message>
        <source>The archive holds no document to import.</source>
        <translation>В архиве нет документов для импорта.</translation>
    </message>
    <message>
        <source>The name of the entry %1 is no plain path inside its archive; the book is written as %2.</source>
        <translation>Имя записи %1 — не простой путь внутри архива; книга записана как %2.</translation>
    </message>
    <message>
        <source>%1 is made from an earlier source; this one is written as %2.</source>
        <translation>%1 уже сделан из более раннего источника; этот записан как %2.</translation>
    </message>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>строка %1, столбец %2: %3</translation>
    </message>
    <message>
        <source>The book made is not valid FB2, and is not written: %1</source>
        <translation>Получившаяся книга не соответствует схеме FB2 и не записана: %1</translation>
    </message>
    <message>
        <source>The folder %1 cannot be made.</source>
        <translation>Нельзя создать папку %1.</translation>
    </message>
    <message>
        <source>%1 would be written outside %2; it is not written.</source>
        <translation>%1 был бы записан вне %2; он не записывается.</translation>
    </message>
    <message>
        <source>%1 is a link; nothing is written through it.</source>
        <translation>%1 — ссылка; через неё ничего не записывается.</translation>
    </message>
    <message>
        <source>It would be written over itself; it is left as it is.</source>
        <translation>Книга была бы записана поверх исходного документа; он оставлен как есть.</translation>
    </message>
    <message>
        <source>Cannot write file %1: %2.</source>
        <translation>Не удалось записать файл %1: %2.</translation>
    </message>
</context>
<context>
    <name>FbImportDepth</name>
    <message>
        <source>Elements nested more than %1 deep are left out, with their text.</source>
        <translation>Элементы с вложенностью глубже %1 пропущены вместе с их текстом.</translation>
    </message>
</context>
</TS>
