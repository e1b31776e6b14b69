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
</context>
<context>
    <name>FbNetworkAccessManager</name>
    <message>
        <source>Access to %1 is not allowed.</source>
        <translation>Доступ к %1 запрещён.</translation>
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
</context>
<context>
    <name>FbTreeModel</name>
    <message>
        <source>Move section</source>
        <translation>Переместить раздел</translation>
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
</context>
<context>
    <name>FbLibraryOutput</name>
    <message>
        <source>warning: </source>
        <translation>предупреждение: </translation>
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
</context>
</TS>
